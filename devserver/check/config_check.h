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

// --check: what the plugin reads from config.json and what it will do from `start_ticks`, or
// why it would not load. Two views of one file: the server's reading by the plugin's rules,
// which names keys, kinds and narrowings; and the built plugin itself, loaded into `host` with
// no log sinks and each of its policies fired once, whose verdict and messages count. Where
// they disagree, that is said. The report's lines; `status` 0 when the plugin loads and agrees,
// 1 otherwise. Leaves `host` reset, without the plugin.
std::vector<std::string> CheckConfig(standin::Host& host, const CheckSettings& settings,
                                     int& status);

}  // namespace devserver::check
