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

// Wall-clock ticks of 100 ns.
constexpr std::int64_t kFiveMinutes = 3'000'000'000;
constexpr std::int64_t kOneMinute = 600'000'000;

// Each deadline belongs to its own callback; 0 makes the first call due.
std::int64_t nextForceDay = 0;
std::int64_t nextForceWeekDay = 0;
std::int64_t nextResetDays = 0;
std::int64_t nextForceMonthDay = 0;

// A simulated clock may sit near the end of the tick range.
std::int64_t After(std::int64_t now, std::int64_t interval) {
  return now > std::numeric_limits<std::int64_t>::max() - interval
             ? std::numeric_limits<std::int64_t>::max()
             : now + interval;
}

const std::tm* LocalTimeNow() {
  const __time64_t seconds = _time64(nullptr);
  return _localtime64(&seconds);
}

UWorld* CurrentWorld() { return ArkApi::GetApiUtils().GetWorld(); }

}  // namespace

void OnForceDayTimer() {
  const std::int64_t now = platform::WallClockTicks();
  if (now < nextForceDay) return;
  const std::int32_t day = DaySettings.DayToForce;
  nextForceDay = After(now, kFiveMinutes);
  SetDayNumber(CurrentWorld(), day);
}

void OnForceWeekDayTimer() {
  const std::int64_t now = platform::WallClockTicks();
  if (now < nextForceWeekDay) return;
  const std::tm* local = LocalTimeNow();
  nextForceWeekDay = After(now, kOneMinute);
  // Without a local time there is no weekday to write; the policy tries again next minute.
  if (local == nullptr) return;
  const std::int32_t weekday = local->tm_wday == 0 ? 7 : local->tm_wday;
  SetDayNumber(CurrentWorld(), weekday);
}

void OnResetDaysTimer() {
  const std::int64_t now = platform::WallClockTicks();
  if (now < nextResetDays) return;
  nextResetDays = After(now, kOneMinute);
  UWorld* world = CurrentWorld();
  const std::int32_t* day_number = DayNumberField(GameStateOf(world));
  if (day_number == nullptr || *day_number < DaySettings.DayToReset) return;
  SetDayNumber(world, DaySettings.DayToSetWhenReset);
}

void OnForceMonthDayTimer() {
  const std::int64_t now = platform::WallClockTicks();
  if (now < nextForceMonthDay) return;
  nextForceMonthDay = After(now, kFiveMinutes);
  const std::tm* local = LocalTimeNow();
  if (local == nullptr) return;
  // Taken before the host is called: the time buffer is the C runtime's, shared per thread.
  const std::int32_t month_day = local->tm_mday;
  SetDayNumber(CurrentWorld(), month_day);
}
