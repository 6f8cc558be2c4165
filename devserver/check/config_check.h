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
  std::int32_t start_day;
};

struct CheckReport {
  std::vector<std::string> lines;
  int status = 1;  // the process's: 0 when the plugin loads, 1 otherwise
};

// --check: what the plugin reads from config.json and what it will do from `start_ticks`, or
// why it would not load. The verdict, the values and the first writes are the built plugin's
// own, loaded into `host` (a fresh one, with no log sinks: the report is all the check prints;
// plugin_reading.h); the file's text adds where each setting stands, its kind and the slips of
// its keys (config_annotation.h). Leaves `host` without the plugin.
CheckReport CheckConfig(standin::Host& host, const CheckSettings& settings);

}  // namespace devserver::check
