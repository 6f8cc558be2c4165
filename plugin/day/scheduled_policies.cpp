#include "day/scheduled_policies.h"

#include "config/day_settings.h"
#include "day/game_state.h"
#include "day/set_day_number.h"
#include "horolane/policies.h"
#include "host/api_utils.h"
#include "platform/crt.h"
#include "platform/wall_clock.h"

#include <cstdint>
#include <limits>

namespace {

// A policy's deadline, which makes it act at most once per interval. Inline here: a call that
// is not due costs one clock reading, one subtraction and one comparison.
//
// The deadline is kept as the reading it counts from, the last action's, one interval before
// it. The policy waits exactly while the clock reads in [last action, deadline): the reading
// less the last action, taken unsigned, is then below the interval, and a reading before the
// last action wraps round to a large difference. So a clock set back by more than an interval
// (a server started fast, then corrected) makes the policy due at once rather than silent for
// as long as the correction; a clock that only goes forward, from 1970 on, never meets that
// case. Once due, the deadline moves an interval past this reading.
template <std::int64_t kInterval>
class Throttle {
 public:
  bool Due() {
    const auto now = static_cast<std::uint64_t>(platform::WallClockTicks());
    if (now - last_ < static_cast<std::uint64_t>(kInterval)) return false;
    last_ = LastActionAt(static_cast<std::int64_t>(now));
    return true;
  }

 private:
  // A simulated clock may sit near the end of the tick range: there the deadline stops at the
  // largest reading, which is then due again, as a deadline past it could never be.
  static std::uint64_t LastActionAt(std::int64_t now) {
    constexpr std::int64_t kLatest = std::numeric_limits<std::int64_t>::max() - kInterval;
    return static_cast<std::uint64_t>(now > kLatest ? kLatest : now);
  }

  // A deadline of 0 at load, which the first reading since 1970 has passed.
  std::uint64_t last_ = static_cast<std::uint64_t>(-kInterval);
};

// Each deadline belongs to its own callback; the intervals are in horolane/policies.h.
constinit Throttle<horolane::IntervalTicks(horolane::policy::kForceDay)> forceDay;
constinit Throttle<horolane::IntervalTicks(horolane::policy::kForceWeekDay)> forceWeekDay;
constinit Throttle<horolane::IntervalTicks(horolane::policy::kResetDays)> resetDays;
constinit Throttle<horolane::IntervalTicks(horolane::policy::kForceMonthDay)> forceMonthDay;

const std::tm* LocalTimeNow() {
  const __time64_t seconds = _time64(nullptr);
  return _localtime64(&seconds);
}

UWorld* CurrentWorld() { return ArkApi::GetApiUtils().GetWorld(); }

// Each policy's action is out of line, so that the check of a call that is not due saves no
// registers and sets up no frame: the action's locals live across its calls into the host.
[[gnu::noinline]] void ForceDay() { SetDayNumber(CurrentWorld(), DaySettings.DayToForce); }

[[gnu::noinline]] void ForceWeekDay() {
  const std::tm* local = LocalTimeNow();
  // Without a local time there is no weekday to write; the policy tries again next minute.
  if (local == nullptr) return;
  const std::int32_t weekday = local->tm_wday == 0 ? 7 : local->tm_wday;
  SetDayNumber(CurrentWorld(), weekday);
}

[[gnu::noinline]] void ResetDays() {
  UWorld* world = CurrentWorld();
  const std::int32_t* day_number = DayNumberField(GameStateOf(world));
  if (day_number == nullptr || *day_number < DaySettings.DayToReset) return;
  SetDayNumber(world, DaySettings.DayToSetWhenReset);
}

[[gnu::noinline]] void ForceMonthDay() {
  const std::tm* local = LocalTimeNow();
  if (local == nullptr) return;
  // Taken before the host is called: the time buffer is the C runtime's, shared per thread.
  const std::int32_t month_day = local->tm_mday;
  SetDayNumber(CurrentWorld(), month_day);
}

}  // namespace

void OnForceDayTimer() {
  if (forceDay.Due()) ForceDay();
}

void OnForceWeekDayTimer() {
  if (forceWeekDay.Due()) ForceWeekDay();
}

void OnResetDaysTimer() {
  if (resetDays.Due()) ResetDays();
}

void OnForceMonthDayTimer() {
  if (forceMonthDay.Due()) ForceMonthDay();
}
