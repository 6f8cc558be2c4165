#include "devserver/check/plugin_reading.h"

#include "devserver/check/plugin_trial.h"
#include "horolane/config_file.h"
#include "horolane/policies.h"
#include "platform/wall_clock.h"
#include "standin/clock_source.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <system_error>

namespace devserver::check {
namespace {

namespace fs = std::filesystem;
namespace policy = horolane::policy;
namespace setting = horolane::setting;

// One due call of resetdays after another.
constexpr std::int64_t kResetInterval = horolane::IntervalTicks(policy::kResetDays);

bool Has(const std::vector<std::string>& ids, const char* id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The reason, for an administrator, that no scratch folder could be made below `base` (none:
// the temporary folder itself was not found).
std::string NoScratchFolder(const std::error_code& error, const fs::path& base = {}) {
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string where =
      base.empty() ? (tmpdir != nullptr ? fmt::format("TMPDIR {}", tmpdir) : "the temporary folder")
                   : base.string() + (tmpdir != nullptr ? " (TMPDIR)" : "");
  return fmt::format("no folder for its scratch files: {}: {}", where, error.message());
}

// A server directory of its own, removed with everything in it when it goes.
class ScratchServerDir {
 public:
  // Throws std::runtime_error saying why when it cannot be made: no usable temporary folder
  // (TMPDIR missing, not a folder, not writable), or a full disk.
  explicit ScratchServerDir(const std::string& config_text) {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) throw std::runtime_error(NoScratchFolder(error));
    std::random_device random;
    do {
      dir_ = base / fmt::format("horolane-check-{:08x}", random());
    } while (!fs::create_directory(dir_, error) && !error);
    if (error) throw std::runtime_error(NoScratchFolder(error, base));
    const fs::path config = horolane::ConfigFileIn(dir_.string());
    fs::create_directories(config.parent_path(), error);
    std::ofstream out;
    if (!error) out.open(config, std::ios::binary);
    if (error || !(out << config_text) || !out.flush()) {
      if (!error) error = std::make_error_code(std::errc::io_error);
      out.close();
      std::error_code ignored;
      fs::remove_all(dir_, ignored);  // the destructor does not run for it
      throw std::runtime_error(
          fmt::format("cannot write {}: {}", config.string(), error.message()));
    }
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
void LearnDayNumbers(standin::Host& host, const TrialSettings& settings, PluginTrial& trial,
                     PluginReading& reading) {
  const std::int64_t t0 = settings.start_ticks;
  reading.numbers[setting::kDayToForce.name] = trial.Call(policy::kForceDay.id, t0);
  const std::optional<std::int32_t> day_to_set = trial.Call(policy::kResetDays.id, t0, INT32_MAX);
  reading.numbers[setting::kDayToSetWhenReset.name] = day_to_set;
  if (!day_to_set) return;
#if defined(_WIN32)
  reading.numbers[setting::kDayToReset.name] = LowestDayThatResets([&](std::int32_t day, int) {
    PluginTrial fresh(host, settings.plugin, settings.server_dir, t0, settings.start_day);
    return fresh.Call(policy::kResetDays.id, t0, day).has_value();
  });
#else
  (void)host;
  reading.numbers[setting::kDayToReset.name] =
      LowestDayThatResets([&](std::int32_t day, int probe) {
        return trial.Call(policy::kResetDays.id, t0 + probe * kResetInterval, day).has_value();
      });
#endif
}

void LearnFromTheFile(standin::Host& host, const TrialSettings& settings, PluginReading& reading) {
  PluginTrial trial(host, settings.plugin, settings.server_dir, settings.start_ticks,
                    settings.start_day);
  reading.outcome = trial.Outcome();
  reading.timers = trial.Timers();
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
    std::optional<ScratchServerDir> copy;
    TrialSettings on_copy = settings;
    if (!switched_on.empty()) {
      copy.emplace(EditedText(annotation, switched_on));
      on_copy.server_dir = copy->Path();
    }
    PluginTrial trial(host, on_copy.plugin, on_copy.server_dir, on_copy.start_ticks,
                      on_copy.start_day);
    if (trial.Outcome().loaded) LearnDayNumbers(host, on_copy, trial, reading);
  }
#if !defined(_WIN32)
  platform::UseSimulatedClock(settings.start_ticks, 0.0);
#endif
  return reading;
}

}  // namespace devserver::check
