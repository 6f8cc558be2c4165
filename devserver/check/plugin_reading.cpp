#include "devserver/check/plugin_reading.h"

#include "devserver/check/plugin_trial.h"
#include "platform/wall_clock.h"
#include "standin/clock_source.h"
#include "standin/plugin_files.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

namespace devserver::check {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kMinute = 60 * platform::kTicksPerSecond;

bool Has(const std::vector<std::string>& ids, const char* id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A server directory of its own, removed with everything in it when it goes.
class ScratchServerDir {
 public:
  explicit ScratchServerDir(const std::string& config_text) {
    std::random_device random;
    std::error_code error;
    do {
      dir_ = fs::temp_directory_path() / fmt::format("horolane-check-{:08x}", random());
    } while (!fs::create_directory(dir_, error) && !error);
    const fs::path config = standin::PluginConfigPath(dir_);
    fs::create_directories(config.parent_path());
    std::ofstream(config, std::ios::binary) << config_text;
  }
  ~ScratchServerDir() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  ScratchServerDir(const ScratchServerDir&) = delete;
  ScratchServerDir& operator=(const ScratchServerDir&) = delete;

  std::string Path() const { return dir_.string(); }

 private:
  fs::path dir_;
};

// The lowest day number at which resetdays writes: its limit. `writes_at(day, probe)` makes
// the probe-th due call of resetdays alone with the day number at `day`.
template <typename WritesAt>
std::int32_t LowestDayThatResets(WritesAt writes_at) {
  std::int64_t low = INT32_MIN;
  std::int64_t high = INT32_MAX;  // the first call wrote there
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
  reading.day_to_force = trial.Call("forceday", t0);
  reading.day_to_set = trial.Call("resetdays", t0, INT32_MAX);
  if (!reading.day_to_set) return;
  reading.day_to_reset = LowestDayThatResets([&](std::int32_t day, int probe) {
    return trial.Call("resetdays", t0 + probe * kMinute, day).has_value();
  });
}

void LearnFromTheFile(standin::Host& host, const TrialSettings& settings, PluginReading& reading) {
  PluginTrial trial(host, settings.plugin, settings.server_dir, settings.start_ticks,
                    settings.start_day);
  reading.outcome = trial.Outcome();
  reading.timers = trial.Timers();
  if (!reading.Loaded()) return;
  reading.force_day = Has(reading.timers, "forceday");
  reading.follow_week = Has(reading.timers, "forceweekday");
  reading.reset = Has(reading.timers, "resetdays");
  reading.follow_month_day = Has(reading.timers, "forcemonthday");
  reading.first_writes = trial.FirstTick(settings.first_tick);
}

}  // namespace

PluginReading ReadThroughThePlugin(standin::Host& host, const TrialSettings& settings,
                                   const ConfigAnnotation& annotation) {
  PluginReading reading;
  LearnFromTheFile(host, settings, reading);
  if (reading.Loaded()) {
    std::vector<std::pair<std::string, std::string>> switched_on;
    if (!reading.force_day) switched_on.emplace_back("ForceDay", "true");
    if (!reading.reset) switched_on.emplace_back("ResetWhenReachDay", "true");
    std::optional<ScratchServerDir> copy;
    TrialSettings on_copy = settings;
    if (!switched_on.empty()) {
      copy.emplace(EditedText(annotation, switched_on));
      on_copy.server_dir = copy->Path();
    }
    PluginTrial trial(host, on_copy.plugin, on_copy.server_dir, on_copy.start_ticks,
                      on_copy.start_day);
    if (trial.Outcome().loaded) LearnDayNumbers(on_copy, trial, reading);
  }
  platform::UseSimulatedClock(settings.start_ticks, 0.0);
  return reading;
}

}  // namespace devserver::check
