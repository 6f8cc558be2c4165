/*
 * Forecasts when each policy acts next from two kinds of event: a query by a policy sets its
 * deadline to the query's time plus its interval, and a registration erases it. NextActions reads
 * those deadlines without changing them, takes a missing one as due at once and sorts the result.
 * A caller that is no policy leaves no entry, since its interval is 0.
 */
#include "devserver/record/policy_schedule.h"

#include "horolane/policies.h"
#include "platform/wall_clock.h"

#include <algorithm>
#include <utility>

namespace devserver::record {
namespace {

static_assert(horolane::kTicksPerSecond == platform::kTicksPerSecond,
              "the plugin's intervals count the wall clock's ticks");

const horolane::Policy* PolicyOf(std::string_view id) {
  for (const horolane::Policy& policy : horolane::kPolicies) {
    if (policy.id == id) return &policy;
  }
  return nullptr;
}

}  // namespace

std::int64_t PolicySchedule::IntervalOf(std::string_view id) {
  const horolane::Policy* policy = PolicyOf(id);
  return policy ? horolane::IntervalTicks(*policy) : 0;
}

bool PolicySchedule::AlwaysWrites(std::string_view id) {
  const horolane::Policy* policy = PolicyOf(id);
  return policy && policy->writes_every_action;
}

void PolicySchedule::Queried(const std::string& caller, std::int64_t now) {
  const std::int64_t interval = IntervalOf(caller);
  if (interval > 0) deadlines_[caller] = now + interval;
}

void PolicySchedule::Registered(const std::string& id) { deadlines_.erase(id); }

std::vector<PolicySchedule::Next> PolicySchedule::NextActions(const std::vector<std::string>& held,
                                                              std::int64_t now) const {
  std::vector<Next> next;
  for (const std::string& id : held) {
    if (IntervalOf(id) == 0) continue;
    const auto deadline = deadlines_.find(id);
    // A deadline already past is raised to `now`: at 100, a deadline of 70 gives 100 and one of
    // 130 stays 130.
    next.push_back({id, deadline == deadlines_.end() ? now : std::max(now, deadline->second)});
  }
  // Raising to `now` makes ties likely, so only a stable sort keeps the order of `held` among
  // them.
  std::stable_sort(next.begin(), next.end(),
                   [](const Next& a, const Next& b) { return a.ticks < b.ticks; });
  return next;
}

}  // namespace devserver::record
