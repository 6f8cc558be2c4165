#include "devserver/sim/real_time_ticks.h"

#include "platform/wall_clock.h"

namespace devserver {

RealTimeTicks::RealTimeTicks(asio::io_context& game, std::chrono::milliseconds period)
    : timer_(game), period_(period) {}

void RealTimeTicks::Start(Tick tick) {
  tick_ = std::move(tick);
  timer_.expires_after(period_);
  ScheduleTick();
}

void RealTimeTicks::Stop() { timer_.cancel(); }

void RealTimeTicks::ScheduleTick() {
  timer_.async_wait([this](std::error_code error) {
    if (error) return;
    tick_(platform::WallClockTicks());
    // From the last expiry, so that the period does not drift by the work of each tick.
    timer_.expires_at(timer_.expiry() + period_);
    ScheduleTick();
  });
}

}  // namespace devserver
