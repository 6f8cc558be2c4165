/*
 * Simulates a stretch of server time with one loaded plugin and records each write. Every pass of
 * the loop first moves the day counter on if a game day has gone by, then fires the timers.
 */
#include "devserver/check/plugin_run.h"

#include "devserver/check/plugin_trial.h"

#include <algorithm>

namespace devserver::check {

PluginRun RunThePlugin(standin::Host& host, const TrialSettings& trial, const RunSettings& run) {
  PluginTrial plugin(host, trial.plugin, trial.server_dir, trial.start_ticks, trial.start_day);
  PluginRun result;
  result.start = trial.first_tick;
  result.tick = run.tick;
  // Only whole ticks count: a horizon of 100 with a tick of 30 gives 3. The tick must not be zero.
  const std::int64_t ticks = std::min(run.max_ticks, run.horizon / run.tick);
  result.end = result.start + ticks * run.tick;
  if (!plugin.Outcome().loaded) return result;
  std::int64_t next_day = trial.start_ticks + run.game_day;
  for (std::int64_t index = 0; index < ticks; ++index) {
    const std::int64_t now = result.start + index * run.tick;
    if (run.game_day > 0 && now >= next_day) {
      // One tick may span several game days: with next_day 100, now 350 and a game day of 100, it
      // adds 3 and next_day becomes 400.
      const std::int64_t days = (now - next_day) / run.game_day + 1;
      next_day += days * run.game_day;
      host.Game().SetDayNumber(static_cast<std::int32_t>(host.Game().DayNumber() + days));
    }
    // Within one tick, each write replaces the value of the write before it.
    std::int32_t before = host.Game().DayNumber();
    for (const auto& [writer, value] : plugin.Tick(now)) {
      result.writes.push_back({now, index, writer, value, before});
      before = value;
    }
  }
  return result;
}

}  // namespace devserver::check
