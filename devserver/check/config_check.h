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
  int status = 1;  // the process's: 0 when the plugin loads and agrees, 1 otherwise
};

// --check: what the plugin reads from config.json and what it will do from `start_ticks`, or
// why it would not load. Two views of one file: the server's reading by the plugin's rules,
// which names keys, kinds and narrowings; and the built plugin itself, loaded into `host` (a
// fresh one, with no log sinks: the report is all the check prints) and each of its policies
// fired once, whose verdict and messages count. Where they disagree, that is said. Leaves
// `host` without the plugin.
CheckReport CheckConfig(standin::Host& host, const CheckSettings& settings);

}  // namespace devserver::check
