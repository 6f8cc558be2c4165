#include "devserver/check/policy_outlook.h"

#include "devserver/text/local_time_text.h"
#include "platform/wall_clock.h"

#include <fmt/format.h>

#include <array>

namespace devserver::check {
namespace {

constexpr std::int64_t kMinute = 60 * platform::kTicksPerSecond;
constexpr std::int64_t kFiveMinutes = 5 * kMinute;
constexpr std::array<const char*, 8> kWeekdays = {"",         "Monday", "Tuesday",  "Wednesday",
                                                  "Thursday", "Friday", "Saturday", "Sunday"};

// The settings of a reading that loads.
struct Settings {
  bool force_day;
  std::int32_t day_to_force;
  bool follow_week;
  bool reset;
  std::int32_t day_to_reset;
  std::int32_t day_to_set;
  bool follow_month_day;
};

Settings SettingsOf(const PluginReading& reading) {
  return {reading.force_day,       reading.day_to_force.value_or(0), reading.follow_week,
          reading.reset,           reading.day_to_reset.value_or(0), reading.day_to_set.value_or(0),
          reading.follow_month_day};
}

int Weekday(std::int64_t ticks) {
  const auto local = text::LocalFields(ticks);
  if (!local) return 0;
  return local->tm_wday == 0 ? 7 : local->tm_wday;
}

int MonthDay(std::int64_t ticks) {
  const auto local = text::LocalFields(ticks);
  return local ? local->tm_mday : 0;
}

int DateKey(std::int64_t ticks) {
  const auto local = text::LocalFields(ticks);
  return local ? (local->tm_year * 12 + local->tm_mon) * 32 + local->tm_mday : 0;
}

// A policy acts at its first call after the load, then at the first call at or after its
// deadline, its interval after the call that acted.
struct Rhythm {
  std::int64_t first;
  std::int64_t step;

  Rhythm(std::int64_t start, std::int64_t tick, std::int64_t interval)
      : first(start + tick), step((interval + tick - 1) / tick * tick) {}

  // The first action on a later local date than the first one's; none within a year.
  std::optional<std::int64_t> FirstOnTheNextDay() const {
    const int today = DateKey(first);
    for (std::int64_t at = first; at < first + 366 * 24 * 60 * kMinute; at += step) {
      if (DateKey(at) != today) return at;
    }
    return std::nullopt;
  }
};

std::string Seconds(std::int64_t ticks) {
  return fmt::format("{} s", ticks / platform::kTicksPerSecond);
}

std::string At(std::int64_t ticks) { return text::FormatLocalTime(ticks); }

std::string CalendarText(const char* what, int (*value)(std::int64_t), const Rhythm& rhythm) {
  std::string text = fmt::format("writes the local {}, {} at first", what, value(rhythm.first));
  if (const auto next_day = rhythm.FirstOnTheNextDay()) {
    text += fmt::format(" and {} from {}", value(*next_day), At(*next_day));
  }
  return text;
}

}  // namespace

std::vector<PolicyOutlook> PoliciesOf(const PluginReading& reading, std::int64_t start_ticks,
                                      int tick_ms) {
  const Settings s = SettingsOf(reading);
  const std::int64_t tick = static_cast<std::int64_t>(tick_ms) * (platform::kTicksPerSecond / 1000);
  std::vector<PolicyOutlook> policies;
  const auto add = [&](const char* id, std::int64_t interval, const std::string& what,
                       std::optional<std::int32_t> value) {
    const Rhythm rhythm(start_ticks, tick, interval);
    policies.push_back(
        {id,
         fmt::format("{:<14} every {:<6} {}; first {}, then every {}", id, Seconds(interval) + ":",
                     what, At(rhythm.first), Seconds(rhythm.step)),
         value});
  };
  if (s.force_day)
    add("forceday", kFiveMinutes, fmt::format("writes {}", s.day_to_force), s.day_to_force);
  if (s.follow_week) {
    add("forceweekday", kMinute,
        CalendarText("weekday (Monday 1 to Sunday 7)", Weekday, Rhythm(start_ticks, tick, kMinute)),
        Weekday(start_ticks));
  }
  if (s.reset) {
    add("resetdays", kMinute,
        fmt::format("writes {} when the day number is {} or more", s.day_to_set, s.day_to_reset),
        s.day_to_set);
  }
  if (s.follow_month_day) {
    add("forcemonthday", kFiveMinutes,
        CalendarText("day of the month", MonthDay, Rhythm(start_ticks, tick, kFiveMinutes)),
        MonthDay(start_ticks));
  }
  return policies;
}

std::vector<std::string> ConflictsOf(const PluginReading& reading) {
  const Settings s = SettingsOf(reading);
  std::vector<std::string> conflicts;
  const std::int32_t force = s.day_to_force;
  if (s.force_day && s.follow_week) {
    std::string except;
    if (force >= 1 && force <= 7) except = fmt::format(" (they agree on {}s)", kWeekdays[force]);
    conflicts.push_back(fmt::format(
        "forceday and forceweekday overwrite each other every minute: {} every 5 minutes, the "
        "weekday in every minute between, so the day number players see alternates{}",
        force, except));
  }
  if (s.force_day && s.follow_month_day) {
    conflicts.push_back(fmt::format(
        "forceday and forcemonthday both write every 5 minutes, in the same tick: forcemonthday "
        "comes last and its day of the month stands over {}{}",
        force, force >= 1 && force <= 31 ? fmt::format(" (they agree on the {}th)", force) : ""));
  }
  if (s.follow_week && s.follow_month_day) {
    conflicts.push_back(
        "forceweekday and forcemonthday overwrite each other: the day of the month every 5 "
        "minutes, the weekday in the minute after (they agree where the two numbers are equal)");
  }
  const std::int32_t limit = s.day_to_reset;
  const std::int32_t set = s.day_to_set;
  if (s.reset && s.follow_month_day && limit <= 31) {
    conflicts.push_back(fmt::format(
        "resetdays with a limit of {} against forcemonthday: on days of the month from the {} "
        "on, resetdays writes {} every minute over the day of the month",
        limit, std::max(limit, 1), set));
  }
  if (s.reset && s.follow_week && limit <= 7) {
    conflicts.push_back(fmt::format(
        "resetdays with a limit of {} against forceweekday: on weekdays numbered {} or more, "
        "resetdays writes {} every minute over the weekday",
        limit, std::max(limit, 1), set));
  }
  if (s.reset && s.force_day && force >= limit) {
    conflicts.push_back(fmt::format(
        "resetdays against forceday: {} is at or above the limit {}, so resetdays writes {} every "
        "minute over it",
        force, limit, set));
  }
  if (s.reset && set >= limit) {
    conflicts.push_back(fmt::format(
        "resetdays writes {}, itself at or above its limit {}: once the day number reaches the "
        "limit it writes again at every check, every minute",
        set, limit));
  }
  return conflicts;
}

}  // namespace devserver::check
