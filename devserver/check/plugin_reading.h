#pragma once

#include "devserver/check/config_annotation.h"
#include "standin/host.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver::check {

// What the built plugin makes of config.json, learned from the plugin alone by what it does on
// the stand-in host: nothing here reads the file by rules of its own.
//
// - The verdict is its load's outcome, its message verbatim.
// - The switches are the timers it registers, each policy's by its switch
//   (horolane/policies.h: "FollowMonthDayNumber" is "forcemonthday").
// - "DayToForce" is what forceday writes at its first call. "DayToSetWhenReset" is what resetdays
//   writes at its first call with the day number at the highest there is, which no limit
//   exceeds. "DayToReset" is the lowest day number at which resetdays writes: a bisection over
//   the 32-bit range, one due call of resetdays alone per probe, each its interval after the
//   last on the simulated clock (on Windows, whose clock stands for no one, each probe is a load).
// - A policy that is off registers no timer to ask. Its day numbers are then learned from a
//   copy of the file in a temporary server directory, with the switch's value replaced by
//   true at the place where the file has it: the same text in every other byte, so the plugin
//   reads the same numbers there.
struct PluginReading {
  standin::LoadOutcome outcome;
  std::vector<std::string> timers;  // registered, in the plugin's order

  // Each policy's switch by its setting's name: on when the plugin registered its timer.
  std::map<std::string, bool, std::less<>> switches;
  // The day numbers by their settings' names; none where the plugin could not be asked (it did
  // not load, or the copy did not).
  std::map<std::string, std::optional<std::int32_t>, std::less<>> numbers;

  // What each policy wrote at the first tick after the load, in the order of the tick.
  std::vector<std::pair<std::string, std::int32_t>> first_writes;

  bool Loaded() const { return outcome.loaded; }
  bool On(std::string_view setting) const;
  std::optional<std::int32_t> Number(std::string_view setting) const;
};

struct TrialSettings {
  std::string plugin;
  std::string server_dir;
  std::int64_t start_ticks;  // the instant of the load
  std::int64_t first_tick;   // the instant of the host's first tick after it
  std::int32_t start_day;
};

// Leaves `host` reset, without the plugin, and the clock at the start.
PluginReading ReadThroughThePlugin(standin::Host& host, const TrialSettings& settings,
                                   const ConfigAnnotation& annotation);

}  // namespace devserver::check
