#pragma once

#include "horolane/config_file.h"

#include <array>
#include <cstdint>

// The plugin's public side: its four policies, written here once and read by the plugin (its
// timers' ids, their throttles, which switch registers which) and by the development server
// (its summary, chart, status and --check show every policy of this table).
namespace horolane {

struct Policy {
  const char* id;                 // the timer callback's id with the host
  std::int64_t interval_seconds;  // it acts at most once in this time
  const char* switch_key;         // the setting whose true registers it
  bool writes_every_action;       // else it writes only when the day number calls for it
  const char* short_name;         // a word for it where room is short (the summary's columns)
};

namespace policy {
inline constexpr Policy kForceDay{"forceday", 300, setting::kForceDay.name, true, "force"};
inline constexpr Policy kForceWeekDay{"forceweekday", 60, setting::kFollowWeekCycle.name, true,
                                      "week"};
inline constexpr Policy kResetDays{"resetdays", 60, setting::kResetWhenReachDay.name, false,
                                   "reset"};
inline constexpr Policy kForceMonthDay{"forcemonthday", 300, setting::kFollowMonthDayNumber.name,
                                       true, "month"};
}  // namespace policy

// A policy's interval on the wall clock, whose ticks are 100 ns since 1970 (the unit of the
// C runtime's clock, which a host's package need not spell as a constant).
inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t IntervalTicks(const Policy& policy) {
  return policy.interval_seconds * kTicksPerSecond;
}

// In the order of their registration rows.
inline constexpr std::array<Policy, 4> kPolicies = {policy::kForceDay, policy::kForceWeekDay,
                                                    policy::kResetDays, policy::kForceMonthDay};

}  // namespace horolane
