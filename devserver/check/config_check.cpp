#include "devserver/check/config_check.h"

#include "devserver/text/time_zone_name.h"

#include "devserver/check/config_annotation.h"
#include "devserver/check/config_warnings.h"
#include "devserver/check/failure_account.h"
#include "devserver/check/plugin_reading.h"
#include "devserver/check/plugin_run.h"
#include "devserver/check/policy_outlook.h"
#include "devserver/check/scratch_dir.h"
#include "devserver/check/setting_keys.h"
#include "devserver/text/duration_text.h"
#include "devserver/text/local_time_text.h"
#include "devserver/text/log_text.h"
#include "devserver/text/time_zone_name.h"
#include "horolane/config_file.h"
#include "platform/wall_clock.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cmath>
#include <cstdlib>
#include <exception>
#include <optional>

namespace devserver::check {
namespace {

// The value as the file writes it, and what the plugin read where it is written otherwise.
std::string NumberText(const ConfigAnnotation::Member* member, std::int32_t read) {
  if (!member) return fmt::format("{}", read);
  const std::string written = text::Printable(member->written, 60);
  if (member->written == fmt::format("{}", read)) return written;
  return fmt::format("{} is read as {}", written, read);
}

std::string SettingLine(const SettingKey& key, const ConfigAnnotation& annotation,
                        const PluginReading& reading) {
  const std::string name(key.name);
  const auto on = [](bool value) { return std::string(value ? "true" : "false"); };
  const auto number = [&](const std::optional<std::int32_t>& value) {
    return value ? NumberText(annotation.Find(name), *value) : std::string("(not learned)");
  };
  std::string read;
  if (key.kind == SettingKey::Kind::kNumber) {
    read = number(reading.Number(name));
  } else if (!key.required && !annotation.Find(name)) {
    read = "(absent) read as false";
  } else {
    read = on(reading.On(name));
  }
  return fmt::format("  {:<21} {}", name, read);
}

void AddSettings(const ConfigAnnotation& annotation, const PluginReading& reading,
                 std::vector<std::string>& lines) {
  lines.push_back("settings, as the plugin reads them:");
  for (const SettingKey& key : kSettingKeys) lines.push_back(SettingLine(key, annotation, reading));
}

// A warning leaves the plugin loading; with --strict it fails the check all the same.
int AddWarnings(const ConfigAnnotation& annotation, const PluginReading& reading, bool strict,
                std::vector<std::string>& lines) {
  std::vector<std::string> warnings = WarningsOf(annotation, reading);
  // The outlook's local days are read in that zone, as the plugin's would be.
  if (std::string zone = text::TimeZoneProblem(std::getenv("TZ")); !zone.empty()) {
    warnings.push_back(std::move(zone));
  }
  if (warnings.empty()) return 0;
  lines.push_back(strict ? "warnings (each fails the check: --strict):" : "warnings:");
  for (const std::string& warning : warnings) lines.push_back("  " + warning);
  return strict ? 1 : 0;
}

void AddFirstWrites(const PluginReading& reading, std::vector<std::string>& lines) {
  if (reading.first_writes.empty()) return;
  std::vector<std::string> writes;
  for (const auto& [id, day] : reading.first_writes)
    writes.push_back(fmt::format("{} {}", id, day));
  lines.push_back(fmt::format("first tick writes: {}; {} stands", fmt::join(writes, ", "),
                              reading.first_writes.back().second));
}

// The plugin run over the coming days tells what it will write and what overwrites what.
constexpr std::int64_t kRunFor = 2 * 24 * 3600 * platform::kTicksPerSecond;
constexpr std::int64_t kMostTicks = 400'000;

void AddOutlook(standin::Host& host, const Settings& settings, const TrialSettings& trial,
                const PluginReading& reading, std::vector<std::string>& lines) {
  const std::int64_t tick = trial.first_tick - trial.start_ticks;
  const auto game_day =
      static_cast<std::int64_t>(std::llround(settings.day_seconds * platform::kTicksPerSecond));
  const PluginRun run = RunThePlugin(host, trial, {tick, game_day, kRunFor, kMostTicks});
  const std::string game = game_day > 0 ? "the game's day every " + text::FormatDuration(game_day)
                                        : "the game's own day counter not moving (--day-seconds 0)";
  lines.push_back(fmt::format("the plugin loads; from {} {}, with a tick every {} and {}:",
                              text::FormatLocalTime(settings.start_ticks),
                              text::FormatUtcOffset(settings.start_ticks),
                              text::FormatDuration(tick), game));
  if (reading.timers.empty())
    lines.push_back("  (no policy on: only day.set changes the day number)");
  for (const std::string& line : PoliciesOf(reading, run)) lines.push_back("  " + line);
  AddFirstWrites(reading, lines);
  const std::string span = text::FormatDuration(run.end - run.start);
  const std::vector<std::string> conflicts = ConflictsOf(reading, run);
  lines.push_back(conflicts.empty() ? fmt::format("conflicts over the next {}: none", span)
                                    : fmt::format("conflicts over the next {}:", span));
  for (const std::string& conflict : conflicts) lines.push_back("  " + conflict);
}

void FillReport(standin::Host& host, const Settings& settings, Report& report) {
  const std::string path = horolane::ConfigFileIn(settings.server_dir);
  std::vector<std::string>& lines = report.lines;
  lines.push_back("config.json: " + path);
  const ConfigAnnotation annotation = AnnotateConfig(path);
  if (annotation.would_block) {
    lines.push_back("the plugin would not load: its Load would wait on the file");
    lines.push_back("  " + annotation.open_failure);
    return;
  }
  if (annotation.too_large) {
    lines.push_back(fmt::format(
        "not checked: the file is longer than the {} MiB --check reads (a configuration is a few "
        "hundred bytes)",
        kMaxCheckedConfig / (1024 * 1024)));
    return;
  }
  // The plugin reads a copy of the very bytes annotated, so that the report is of one reading
  // of the file, even while an editor rewrites it. A file that could not be read is left to the
  // plugin at its place, for its own account of the failure.
  std::optional<ScratchServerDir> copy;
  const std::int64_t tick =
      static_cast<std::int64_t>(settings.tick_ms) * (platform::kTicksPerSecond / 1000);
  TrialSettings trial{settings.plugin, settings.server_dir, settings.start_ticks,
                      settings.start_ticks + tick, settings.start_day};
  // A copy that cannot be made (a temporary folder that is missing or full) throws, and ends
  // the check as one the program could not do; the plugin's own failures are its load's outcome.
  if (annotation.read) {
    copy.emplace(annotation.text);
    trial.server_dir = copy->Path();
  }
  const PluginReading reading = ReadThroughThePlugin(host, trial, annotation);
  if (!reading.Loaded() && reading.outcome.error_type.empty()) {
    lines.push_back(fmt::format("the plugin library {} cannot be loaded: {}", settings.plugin,
                                text::Printable(reading.outcome.error, 4096)));
    return;
  }
  if (!reading.Loaded()) {
    // Verbatim, but for control characters: a parse error quotes the file, which could hold a
    // terminal's escape sequences.
    lines.push_back("the plugin would not load: " + text::Printable(reading.outcome.error, 4096));
    for (const std::string& line : AccountOfFailure(reading.outcome.error, annotation)) {
      lines.push_back("  " + line);
    }
    return;
  }
  AddSettings(annotation, reading, lines);
  report.status = AddWarnings(annotation, reading, settings.strict, lines);
  AddOutlook(host, settings, trial, reading, lines);
}

}  // namespace

Report CheckConfig(standin::Host& host, const Settings& settings) {
  Report report;
  try {
    FillReport(host, settings, report);
  } catch (const std::exception& error) {
    report.failure = error.what();
    report.status = 1;
  }
  return report;
}

}  // namespace devserver::check
