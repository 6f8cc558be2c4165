#pragma once

#include "standin/host.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devserver::check {

// One load of the built plugin into the stand-in host, as a server would load it: in
// `server_dir`, with no log sinks, the clock standing at `start_ticks` and the day number at
// `start_day`. Its timers are then called one at a time, never by the host's own firing, so
// that each call shows what that policy alone writes. Unloads the plugin and clears `host`'s
// registry and record of writes when it goes. Not for several threads: the host is the game
// thread's.
class PluginTrial {
 public:
  PluginTrial(standin::Host& host, const std::string& plugin, const std::string& server_dir,
              std::int64_t start_ticks, std::int32_t start_day);
  ~PluginTrial();
  PluginTrial(const PluginTrial&) = delete;
  PluginTrial& operator=(const PluginTrial&) = delete;

  const standin::LoadOutcome& Outcome() const { return outcome_; }
  // The timer ids the plugin registered, in its order; those of a failed load included (the
  // failure removes them again).
  const std::vector<std::string>& Timers() const { return timers_; }

  // Calls the timer `id` with the clock at `ticks` and the day number at `day` (none: as it
  // is); what it wrote, or none when it wrote nothing.
  std::optional<std::int32_t> Call(const std::string& id, std::int64_t ticks,
                                   std::optional<std::int32_t> day = std::nullopt);
  // Every registered timer once, in the order of registration, as the host's first tick after
  // the load does at `ticks`: what each wrote, by id.
  std::vector<std::pair<std::string, std::int32_t>> FirstTick(std::int64_t ticks);
  // A tick of the host's own firing at `ticks`, every timer in the order of registration: what
  // each wrote, by the host's account of the writer.
  std::vector<std::pair<std::string, std::int32_t>> Tick(std::int64_t ticks);

 private:
  standin::Host& host_;
  standin::LoadOutcome outcome_;
  std::vector<std::string> timers_;
};

}  // namespace devserver::check
