#include "day/scheduled_policies.h"

#include "config/day_settings.h"
#include "day/game_state.h"
#include "day/set_day_number.h"
#include "host/api_utils.h"
#include "platform/crt.h"
#include "platform/wall_clock.h"

#include <cstdint>
#include <limits>

namespace {

// In wall-clock ticks (platform/wall_clock.h).
constexpr std::int64_t kFiveMinutes = 3'000'000'000;
constexpr std::int64_t kOneMinute = 600'000'000;

// A simulated clock may sit near the end of the tick range.
std::int64_t After(std::int64_t now, std::int64_t interval) {
  return now > std::numeric_limits<std::int64_t>::max() - interval
             ? std::numeric_limits<std::int64_t>::max()
             : now + interval;
}

// A policy's deadline, which makes it act at most once per interval. Inline here: a call that
// is not due costs one clock reading and two comparisons.
class Throttle {
 public:
  explicit constexpr Throttle(std::int64_t interval)
      : interval_(interval), next_(0), earliest_(next_ - interval) {}

  // Due once the deadline has passed, or once the clock reads more than an interval before it:
  // a wall clock corrected backwards (a server started fast, then NTP) must not silence the
  // policy for as long as the correction. Either way the deadline then moves an interval past
  // this clock reading. A clock that only goes forward, from 1970 on, never meets the second
  // case.
  bool Due() {
    const std::int64_t now = platform::WallClockTicks();
    if (now < next_ && now >= earliest_) return false;
    next_ = After(now, interval_);
    earliest_ = next_ - interval_;
    return true;
  }

 private:
  std::int64_t interval_;
  std::int64_t next_;  // 0 at load makes the first call due
  // The deadline less the interval, kept beside it rather than worked out at each call: the
  // deadline is never below the smallest tick count plus the interval, so the subtraction
  // cannot overflow, and the call that is not due does no arithmetic.
  std::int64_t earliest_;
};

// Each deadline belongs to its own callback.
constinit Throttle forceDay(kFiveMinutes);
constinit Throttle forceWeekDay(kOneMinute);
constinit Throttle resetDays(kOneMinute);
constinit Throttle forceMonthDay(kFiveMinutes);

const std::tm* LocalTimeNow() {
  const __time64_t seconds = _time64(nullptr);
  return _localtime64(&seconds);
}

UWorld* CurrentWorld() { return ArkApi::GetApiUtils().GetWorld(); }

}  // namespace

void OnForceDayTimer() {
  if (!forceDay.Due()) return;
  SetDayNumber(CurrentWorld(), DaySettings.DayToForce);
}

void OnForceWeekDayTimer() {
  if (!forceWeekDay.Due()) return;
  const std::tm* local = LocalTimeNow();
  // Without a local time there is no weekday to write; the policy tries again next minute.
  if (local == nullptr) return;
  const std::int32_t weekday = local->tm_wday == 0 ? 7 : local->tm_wday;
  SetDayNumber(CurrentWorld(), weekday);
}

void OnResetDaysTimer() {
  if (!resetDays.Due()) return;
  UWorld* world = CurrentWorld();
  const std::int32_t* day_number = DayNumberField(GameStateOf(world));
  if (day_number == nullptr || *day_number < DaySettings.DayToReset) return;
  SetDayNumber(world, DaySettings.DayToSetWhenReset);
}

void OnForceMonthDayTimer() {
  if (!forceMonthDay.Due()) return;
  const std::tm* local = LocalTimeNow();
  if (local == nullptr) return;
  // Taken before the host is called: the time buffer is the C runtime's, shared per thread.
  const std::int32_t month_day = local->tm_mday;
  SetDayNumber(CurrentWorld(), month_day);
}
