#include "devserver/loop/real_time_ticks.h"

#include "platform/wall_clock.h"
#include "standin/clock_source.h"

#include <cstdlib>

namespace devserver::loop {

RealTimeTicks::RealTimeTicks(asio::io_context& game, std::chrono::milliseconds period, double speed)
    : timer_(game),
      period_(period),
      speed_(speed),
      grid_step_(static_cast<std::int64_t>(static_cast<double>(period.count()) *
                                           (platform::kTicksPerSecond / 1000) * speed)) {}

// The next point of the grid; a clock moved meanwhile by more than half a step (the console's
// clock command) starts the grid afresh where it reads.
std::int64_t RealTimeTicks::GridReading() {
  const std::int64_t now = platform::WallClockTicks();
  if (!grid_ || std::llabs(now - (*grid_ + grid_step_)) > grid_step_ / 2) {
    grid_ = now;
  } else {
    *grid_ += grid_step_;
  }
  return *grid_;
}

void RealTimeTicks::Start(Tick tick, std::function<void()> yield) {
  tick_ = std::move(tick);
  yield_ = std::move(yield);
  timer_.expires_after(period_);
  ScheduleTick();
}

void RealTimeTicks::Stop() {
  stopped_ = true;
  timer_.cancel();
}

void RealTimeTicks::ScheduleTick() {
  timer_.async_wait([this](std::error_code error) {
    if (error) return;
    if (speed_ > 0 && grid_step_ > 0) {
      const std::int64_t grid = GridReading();
      platform::UseSimulatedClock(grid, 0.0);
      tick_(grid);
      platform::UseSimulatedClock(grid, speed_);
    } else {
      tick_(platform::WallClockTicks());
    }
    yield_();
    // Stopped from within the tick: the timer is not armed again.
    if (stopped_) return;
    // From the last expiry, so that the period does not drift by the work of each tick.
    timer_.expires_at(timer_.expiry() + period_);
    ScheduleTick();
  });
}

}  // namespace devserver::loop
