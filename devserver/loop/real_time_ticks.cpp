#include "devserver/loop/real_time_ticks.h"

#include "platform/wall_clock.h"

namespace devserver::loop {

RealTimeTicks::RealTimeTicks(asio::io_context& game, std::chrono::milliseconds period)
    : timer_(game), period_(period) {}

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
    tick_(platform::WallClockTicks());
    yield_();
    // Stopped from within the tick: the timer is not armed again.
    if (stopped_) return;
    // From the last expiry, so that the period does not drift by the work of each tick.
    timer_.expires_at(timer_.expiry() + period_);
    ScheduleTick();
  });
}

}  // namespace devserver::loop
