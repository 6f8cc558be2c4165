#pragma once

#include "devserver/check/plugin_reading.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devserver::check {

// One policy that a configuration switches on, as --check tells it.
struct PolicyOutlook {
  std::string id;
  std::string text;  // its period, what it writes and its next writes
  // What its first call writes when called at the start instant (the reset policy: at a day
  // number at or above any limit); none when it writes nothing then.
  std::optional<std::int32_t> value_at_start;
};

// The policies the plugin switched on, in its order of registration, from a load at
// `start_ticks` with the timers fired every `tick_ms`.
std::vector<PolicyOutlook> PoliciesOf(const PluginReading& reading, std::int64_t start_ticks,
                                      int tick_ms);

// The ways the policies that are on overwrite one another's writes, or their own.
std::vector<std::string> ConflictsOf(const PluginReading& reading);

}  // namespace devserver::check
