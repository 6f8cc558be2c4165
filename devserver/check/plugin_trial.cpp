/*
 * Puts the caller's host through one plugin load under a simulated clock and reports the day
 * numbers the plugin's timers write. Construction and destruction both wipe the host, so two
 * trials cannot share one at the same time. A timer's write is read from the host's record of
 * forced updates: Call looks at what one callback added and leaves it there, FirstTick does so
 * timer by timer, and Tick lets the host fire and then empties the record.
 */
#include "devserver/check/plugin_trial.h"

#include "devserver/load/plugin_identity.h"
#include "standin/clock_source.h"
#include "standin/text.h"

namespace devserver::check {
namespace {

// Goes by the record of calls rather than by what is held now, so a timer removed again after its
// registration is still listed.
std::vector<std::string> TimersRegistered(standin::Host& host) {
  std::vector<std::string> timers;
  for (const standin::RegistryCall& call : host.Registry().Calls()) {
    if (call.operation == standin::RegistryOperation::kRegister &&
        call.channel == standin::Channel::kTimer) {
      timers.push_back(call.id);
    }
  }
  return timers;
}

void SetClock(std::int64_t ticks) { platform::UseSimulatedClock(ticks, 0.0); }

// Back to a host that has just started, as far as a trial can tell: no plugin, no registration,
// no forced update on record. The host is the caller's and lives on.
void Clear(standin::Host& host) {
  host.UnloadPlugin();
  host.Registry().Clear();
  host.Registry().ClearCalls();
  host.Game().ClearForcedUpdates();
}

}  // namespace

PluginTrial::PluginTrial(standin::Host& host, const std::string& plugin,
                         const std::string& server_dir, std::int64_t start_ticks,
                         std::int32_t start_day)
    : host_(host) {
  // The clock and the day are in place before the load, so code the plugin runs while loading
  // already meets them.
  Clear(host_);
  host_.SetCurrentDir(server_dir);
  host_.Game().SetDayNumber(start_day);
  SetClock(start_ticks);
  outcome_ = host_.LoadPlugin(plugin);
  // The live server's rule: what it refuses, the check does not pass.
  if (outcome_.loaded && !load::RegisteredThePlugin(host_)) {
    host_.UnloadPlugin();
    outcome_ = {false, std::string(load::kNotThePlugin), ""};
  }
  timers_ = TimersRegistered(host_);
}

PluginTrial::~PluginTrial() { Clear(host_); }

std::optional<std::int32_t> PluginTrial::Call(const std::string& id, std::int64_t ticks,
                                              std::optional<std::int32_t> day) {
  const ArkApi::TimerCallback callback = host_.Registry().TimerCallbackOf(standin::FromUtf8(id));
  if (!callback) return std::nullopt;
  if (day) host_.Game().SetDayNumber(*day);
  SetClock(ticks);
  // Counted after the day is set, so only the callback's writes make a difference. If the count
  // goes from 2 to 4, the fourth update's day is returned; a write of the day that already stood
  // counts too.
  const std::size_t before = host_.Game().ForcedUpdates().size();
  callback();
  const auto& updates = host_.Game().ForcedUpdates();
  if (updates.size() == before) return std::nullopt;
  return updates.back().day_number;
}

std::vector<std::pair<std::string, std::int32_t>> PluginTrial::FirstTick(std::int64_t ticks) {
  std::vector<std::pair<std::string, std::int32_t>> writes;
  // No day is passed to Call, so the day number is not put back between two timers.
  for (const std::string& id : host_.Registry().Held(standin::Channel::kTimer)) {
    if (const auto written = Call(id, ticks)) writes.emplace_back(id, *written);
  }
  return writes;
}

std::vector<std::pair<std::string, std::int32_t>> PluginTrial::Tick(std::int64_t ticks) {
  SetClock(ticks);
  host_.FireTimers();
  std::vector<std::pair<std::string, std::int32_t>> writes;
  for (const standin::ForcedUpdate& update : host_.Game().ForcedUpdates()) {
    writes.emplace_back(update.writer, update.day_number);
  }
  host_.Game().ClearForcedUpdates();
  return writes;
}

}  // namespace devserver::check
