#include "devserver/loop/game_loop.h"

#include "platform/wall_clock.h"

#include <cmath>
#include <exception>
#include <limits>

namespace devserver::loop {
namespace {

// The next day of a counter that stands still: every tick then asks one question of the counter.
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

}  // namespace

GameLoop::GameLoop(standin::Host& host, TickSource& ticks, record::WriteLedger& ledger,
                   double day_seconds)
    : host_(host),
      timers_(host.Registry()),
      game_(host.Game()),
      ticks_(ticks),
      ledger_(ledger),
      day_ticks_(static_cast<std::int64_t>(std::llround(day_seconds * platform::kTicksPerSecond))) {
}

inline void GameLoop::Tick(std::int64_t now) {
  ledger_.BeginTick();
  if (now >= next_day_) [[unlikely]] {
    AdvanceGameDay(now);
  }
  try {
    timers_.FireTimers();
  } catch (const std::exception& error) {
    ReportRaised(error);
  }
  ledger_.EndTick();
}

void GameLoop::Start() {
  next_day_ = day_ticks_ > 0 ? platform::WallClockTicks() + day_ticks_ : kNever;
  const auto tick = [](void* loop, std::int64_t now) { static_cast<GameLoop*>(loop)->Tick(now); };
  ticks_.Start({tick, this}, [this] { HandBack(); });
}

void GameLoop::Stop() { ticks_.Stop(); }

// The host's record of forced updates grows by every write: nothing here reads it back (the log
// and the ledger have them all), so it goes once a hand-back rather than at every tick, which
// then asks nothing of it. In virtual time it holds a batch's writes at most.
void GameLoop::HandBack() {
  game_.ClearForcedUpdates();
  ledger_.Flush();
}

void GameLoop::ReportRaised(const std::exception& error) {
  host_.Log().error("a timer callback raised: {}", error.what());
}

void GameLoop::AdvanceGameDay(std::int64_t now) {
  // At a high speed several days may pass within one tick.
  const std::int64_t days = (now - next_day_) / day_ticks_ + 1;
  next_day_ += days * day_ticks_;
  const auto day = static_cast<std::int32_t>(game_.DayNumber() + days);
  game_.SetDayNumber(day);
  host_.Log().info("the game's day counter moved on to day {}", day);
  ledger_.Record(record::kGameWriter, day);
}

}  // namespace devserver::loop
