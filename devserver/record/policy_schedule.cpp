/*
 * Predicts when each timer policy acts next from two events: a world query puts the caller's
 * deadline one interval later, and a new registration erases it, so that the policy counts as due
 * at once. The list for the timers now held is worked out from those deadlines when asked for.
 */
#include "devserver/record/policy_schedule.h"

#include "platform/wall_clock.h"

#include <algorithm>
#include <array>
#include <utility>

namespace devserver::record {
namespace {

struct Policy {
  std::string_view id;
  std::int64_t seconds;
};

constexpr std::array<Policy, 4> kPolicies = {{
    {"forceday", 300},
    {"forceweekday", 60},
    {"resetdays", 60},
    {"forcemonthday", 300},
}};

}  // namespace

std::int64_t PolicySchedule::IntervalOf(std::string_view id) {
  for (const Policy& policy : kPolicies) {
    if (policy.id == id) return policy.seconds * platform::kTicksPerSecond;
  }
  return 0;
}

bool PolicySchedule::AlwaysWrites(std::string_view id) {
  return IntervalOf(id) > 0 && id != "resetdays";
}

void PolicySchedule::Queried(const std::string& caller, std::int64_t now) {
  const std::int64_t interval = IntervalOf(caller);
  // An id outside the table has interval 0 and stores nothing, so the map holds table ids only.
  if (interval > 0) deadlines_[caller] = now + interval;
}

void PolicySchedule::Registered(const std::string& id) { deadlines_.erase(id); }

std::vector<PolicySchedule::Next> PolicySchedule::NextActions(const std::vector<std::string>& held,
                                                              std::int64_t now) const {
  std::vector<Next> next;
  for (const std::string& id : held) {
    if (IntervalOf(id) == 0) continue;
    const auto deadline = deadlines_.find(id);
    // A deadline already past is raised: with `now` 1000 and a deadline of 900 the entry says
    // 1000.
    next.push_back({id, deadline == deadlines_.end() ? now : std::max(now, deadline->second)});
  }
  std::stable_sort(next.begin(), next.end(),
                   [](const Next& a, const Next& b) { return a.ticks < b.ticks; });
  return next;
}

}  // namespace devserver::record
