#pragma once

#include "devserver/record/policy_schedule.h"
#include "standin/host.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace devserver::record {

// The plugin's writes in an administrator's words ("day 6 by forceweekday"), the engine's
// details being the host's, at debug. After a console or RCON write it says which policy
// writes over it next, and when, from what the host sees of the policies' actions.
class WriteVoice {
 public:
  // From now on the host tells this voice of the world queries and registrations that show
  // when the policies act, until the voice goes.
  explicit WriteVoice(standin::Host& host);

  // Logs the write at info.
  void Written(std::string_view writer, std::int32_t day);

  // The policies that are on and when each acts next after `now`, earliest first.
  std::vector<PolicySchedule::Next> NextActions(std::int64_t now) const;

 private:
  standin::Host& host_;
  PolicySchedule schedule_;
  // What the host tells the schedule, withdrawn before the schedule goes.
  standin::Subscription queries_;
  standin::Subscription registrations_;
};

// What comes next for a day number just set, at `now`: "forceweekday writes over it at
// 05:51:12", with a reset check before it named too; "no policy is on: it stands" for none.
std::string OutlookText(const std::vector<PolicySchedule::Next>& next, std::int64_t now);

// An instant of the policies' schedule: the time of day on the date of `now`, the date too
// on another; "the next tick" for `now` itself.
std::string WhenText(std::int64_t ticks, std::int64_t now);

}  // namespace devserver::record
