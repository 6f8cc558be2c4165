#include "devserver/server/game_loop.h"

#include "platform/clock_source.h"
#include "platform/wall_clock.h"

#include <cmath>
#include <exception>

namespace devserver {

GameLoop::GameLoop(asio::io_context& game, standin::Host& host, std::chrono::milliseconds tick,
                   double day_seconds)
    : host_(host),
      timer_(game),
      tick_(tick),
      day_ticks_(static_cast<std::int64_t>(std::llround(day_seconds * platform::kTicksPerSecond))) {
}

void GameLoop::Start() {
  next_day_ = platform::WallClockTicks() + day_ticks_;
  timer_.expires_after(tick_);
  ScheduleTick();
}

void GameLoop::Stop() { timer_.cancel(); }

void GameLoop::ScheduleTick() {
  timer_.async_wait([this](std::error_code error) {
    if (error) return;
    Tick();
    // From the last expiry, so that the period does not drift by the work of each tick.
    timer_.expires_at(timer_.expiry() + tick_);
    ScheduleTick();
  });
}

void GameLoop::Tick() {
  AdvanceGameDay();
  try {
    host_.FireTimers();
  } catch (const std::exception& error) {
    host_.Log().error("a timer callback raised: {}", error.what());
  }
  // Nothing here reads them back; the log has them all.
  host_.Game().ClearForcedUpdates();
}

void GameLoop::AdvanceGameDay() {
  if (day_ticks_ <= 0) return;
  const std::int64_t now = platform::WallClockTicks();
  if (now < next_day_) return;
  // At a high speed several days may pass within one tick.
  const std::int64_t days = (now - next_day_) / day_ticks_ + 1;
  next_day_ += days * day_ticks_;
  const auto day = static_cast<std::int32_t>(host_.Game().DayNumber() + days);
  host_.Game().SetDayNumber(day);
  host_.Log().info("the game's day counter moved on to day {}", day);
}

}  // namespace devserver
