#pragma once

#include "standin/host.h"

#include <cstdint>
#include <string>
#include <vector>

namespace devserver::check {

struct Settings {
  std::string server_dir;
  std::string plugin;
  std::int64_t start_ticks;  // the instant the plugin would load at
  int tick_ms;               // between two firings of the timers
  double day_seconds;        // of the clock, for the game's own day counter; 0: it stands
  std::int32_t start_day;
  bool strict = false;  // a warning fails the check too
};

struct Report {
  std::vector<std::string> lines;
  int status = 1;  // the process's: 0 when the plugin loads, 1 otherwise
  // Why the check itself could not go on (its scratch folder could not be made, say): `lines`
  // then hold what it had found before, and no verdict. Empty when it finished.
  std::string failure;
};

// --check: what the plugin reads from config.json and what it will do from `start_ticks`, or
// why it would not load. The verdict, the values and the first writes are the built plugin's
// own, loaded into `host` (a fresh one, with no log sinks: the report is all the check prints;
// plugin_reading.h); the file's text adds where each setting stands, its kind and the slips of
// its keys (config_annotation.h). The file is read once: the plugin is loaded on a scratch copy
// of the very bytes annotated (scratch_dir.h), and a file over kMaxCheckedConfig is not checked.
// A library that registers none of the plugin's ids fails as the live server refuses it.
// `status` 0 when the plugin loads (and, with `strict`, nothing calls for a warning: a TZ the
// system cannot read is one), 1 otherwise. Leaves `host` without the plugin. Throws nothing: a
// step that cannot be done (no scratch copy) ends the report there, with `failure` saying why.
Report CheckConfig(standin::Host& host, const Settings& settings);

}  // namespace devserver::check
