#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace devserver::record {

// When each of the plugin's policies acts next, as the host sees it: each action asks the host
// for the current world, and the next comes one interval after it (the policies' own
// throttle), at the first tick at or after that instant. A policy registered anew belongs to a
// fresh load, whose deadlines start at 0: it acts at its first call.
class PolicySchedule {
 public:
  struct Next {
    std::string id;
    std::int64_t ticks;  // the policy's deadline, on the wall clock
  };

  // The plugin's interval for the policy of that id (horolane/policies.h), in wall-clock
  // ticks; 0 for another id.
  static std::int64_t IntervalOf(std::string_view id);
  // Whether the policy writes at every action (all but resetdays, which writes only at its
  // limit); false for another id.
  static bool AlwaysWrites(std::string_view id);

  // A current-world query made for `caller` at `now`.
  void Queried(const std::string& caller, std::int64_t now);
  // The timer `id` registered.
  void Registered(const std::string& id);

  // The deadlines of the policies among `held`, earliest first (in their order among equals);
  // one that has not acted since it was registered is due at `now`.
  std::vector<Next> NextActions(const std::vector<std::string>& held, std::int64_t now) const;

 private:
  std::map<std::string, std::int64_t, std::less<>> deadlines_;
};

}  // namespace devserver::record
