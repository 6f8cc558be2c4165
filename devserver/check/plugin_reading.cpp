/*
 * Learns the plugin's reading in up to two loads on the same host, one after the other. The first
 * uses the given server directory and yields the outcome, timers, switches and first writes. Only
 * if it succeeds does a second load learn the day numbers by calling forceday and resetdays
 * directly, on an edited copy when either is off.
 */
#include "devserver/check/plugin_reading.h"

#include "devserver/check/plugin_trial.h"
#include "devserver/check/scratch_dir.h"
#include "horolane/config_file.h"
#include "horolane/policies.h"
#include "platform/wall_clock.h"
#include "standin/clock_source.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <optional>

namespace devserver::check {
namespace {

namespace policy = horolane::policy;
namespace setting = horolane::setting;

// One due call of resetdays after another.
constexpr std::int64_t kResetInterval = horolane::IntervalTicks(policy::kResetDays);

bool Has(const std::vector<std::string>& ids, const char* id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The lowest day number at which resetdays writes: its limit. `writes_at(day, probe)` makes
// the probe-th due call of resetdays alone with the day number at `day`.
template <typename WritesAt>
std::int32_t LowestDayThatResets(WritesAt writes_at) {
  // The answer stays within low..high throughout. 64 bits are needed because high - low starts at
  // 4294967295. The range halves at each step, so 32 probes settle it: the first asks at -1, and
  // if nothing is written there low becomes 0.
  std::int64_t low = INT32_MIN;
  std::int64_t high = INT32_MAX;  // the first call wrote there
  // Probes count from 1 because the call at t0 has already been spent on the highest day number.
  for (int probe = 1; low < high; ++probe) {
    const std::int64_t middle = low + (high - low) / 2;
    if (writes_at(static_cast<std::int32_t>(middle), probe)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return static_cast<std::int32_t>(low);
}

// From a trial in which forceday and resetdays are both registered.
void LearnDayNumbers(const TrialSettings& settings, PluginTrial& trial, PluginReading& reading) {
  const std::int64_t t0 = settings.start_ticks;
  reading.numbers[setting::kDayToForce.name] = trial.Call(policy::kForceDay.id, t0);
  const std::optional<std::int32_t> day_to_set = trial.Call(policy::kResetDays.id, t0, INT32_MAX);
  reading.numbers[setting::kDayToSetWhenReset.name] = day_to_set;
  // With no write at the highest day number, the bisection's upper bound would not hold, so the
  // limit stays unlearned.
  if (!day_to_set) return;
  reading.numbers[setting::kDayToReset.name] =
      LowestDayThatResets([&](std::int32_t day, int probe) {
        return trial.Call(policy::kResetDays.id, t0 + probe * kResetInterval, day).has_value();
      });
}

void LearnFromTheFile(standin::Host& host, const TrialSettings& settings, PluginReading& reading) {
  PluginTrial trial(host, settings.plugin, settings.server_dir, settings.start_ticks,
                    settings.start_day);
  reading.outcome = trial.Outcome();
  reading.timers = trial.Timers();
  // After a failed load the switches stay empty, and On answers false for each name.
  if (!reading.Loaded()) return;
  for (const horolane::Policy& each : horolane::kPolicies) {
    reading.switches[each.switch_key] = Has(reading.timers, each.id);
  }
  reading.first_writes = trial.FirstTick(settings.first_tick);
}

}  // namespace

bool PluginReading::On(std::string_view setting_name) const {
  const auto found = switches.find(setting_name);
  return found != switches.end() && found->second;
}

std::optional<std::int32_t> PluginReading::Number(std::string_view setting_name) const {
  const auto found = numbers.find(setting_name);
  // An absent entry and an entry without a value both come out as no number.
  return found != numbers.end() ? found->second : std::nullopt;
}

PluginReading ReadThroughThePlugin(standin::Host& host, const TrialSettings& settings,
                                   const ConfigAnnotation& annotation) {
  PluginReading reading;
  LearnFromTheFile(host, settings, reading);
  if (reading.Loaded()) {
    std::vector<std::pair<std::string, std::string>> switched_on;
    for (const horolane::Policy& asked : {policy::kForceDay, policy::kResetDays}) {
      if (!reading.On(asked.switch_key)) switched_on.emplace_back(asked.switch_key, "true");
    }
    // Declared before the trial so that it is destroyed after it: the directory lasts as long as
    // the plugin loaded from it.
    std::optional<ScratchServerDir> copy;
    TrialSettings on_copy = settings;
    if (!switched_on.empty()) {
      copy.emplace(EditedText(annotation, switched_on));
      on_copy.server_dir = copy->Path();
    }
    PluginTrial trial(host, on_copy.plugin, on_copy.server_dir, on_copy.start_ticks,
                      on_copy.start_day);
    // If this load fails, only the numbers are missing; the outcome remains that of the user's own
    // file.
    if (trial.Outcome().loaded) LearnDayNumbers(on_copy, trial, reading);
  }
  // The probes run up to 32 reset intervals past the start, so the clock is set back for the
  // caller.
  platform::UseSimulatedClock(settings.start_ticks, 0.0);
  return reading;
}

}  // namespace devserver::check
