#pragma once

#include "standin/host.h"

#include <cstdint>
#include <string>
#include <vector>

namespace devserver::check {

struct CheckSettings {
  std::string server_dir;
  std::string plugin;
  std::int64_t start_ticks;  // the instant the plugin would load at
  int tick_ms;               // between two firings of the timers
  double day_seconds;        // of the clock, for the game's own day counter; 0: it stands
  std::int32_t start_day;
  bool strict = false;  // a warning fails the check too
};

// --check: what the plugin reads from config.json and what it will do from `start_ticks`, or
// why it would not load. The verdict, the values and the first writes are the built plugin's
// own, loaded into `host` (plugin_reading.h); the file's text adds where each setting stands,
// its kind and the slips of its keys (config_annotation.h). The report's lines; `status` 0
// when the plugin loads (and, with `strict`, nothing calls for a warning), 1 otherwise. Leaves
// `host` reset, without the plugin.
std::vector<std::string> CheckConfig(standin::Host& host, const CheckSettings& settings,
                                     int& status);

}  // namespace devserver::check
