#pragma once

#include "devserver/check/plugin_reading.h"
#include "standin/host.h"

#include <cstdint>
#include <string>
#include <vector>

namespace devserver::check {

// The plugin run on the stand-in over the coming days, as the development server runs it: a
// tick every `tick` from the first tick after the load, the game's day counter moving on by one
// every `game_day` (0: never), then every timer the plugin registered, in its order. Each write
// as the host saw it, in order. The run is bounded in ticks as well as in time, so a short tick
// gives a shorter run, which `end` says.
struct PluginRun {
  struct Write {
    std::int64_t at;
    std::int64_t tick_index;  // writes of one tick share it
    std::string writer;       // the timer's id
    std::int32_t value;
    std::int32_t before;  // the day number it replaced
  };

  std::int64_t start = 0;  // the first tick
  std::int64_t tick = 0;
  std::int64_t end = 0;  // the instant after the last tick run
  std::vector<Write> writes;
};

struct RunSettings {
  std::int64_t tick;
  std::int64_t game_day;
  std::int64_t horizon;  // how far to run
  std::int64_t max_ticks;
};

// Leaves `host` reset, without the plugin.
PluginRun RunThePlugin(standin::Host& host, const TrialSettings& trial, const RunSettings& run);

}  // namespace devserver::check
