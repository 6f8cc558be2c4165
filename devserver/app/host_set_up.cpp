#include "devserver/app/host_set_up.h"

#include "devserver/app/standard_output.h"
#include "devserver/check/config_annotation.h"
#include "devserver/check/config_check.h"
#include "devserver/check/plugin_reading.h"
#include "devserver/check/scratch_dir.h"
#include "devserver/text/local_time_text.h"
#include "devserver/text/time_zone_name.h"
#include "horolane/config_file.h"
#include "horolane/policies.h"
#include "platform/wall_clock.h"
#include "standin/clock_source.h"

#include <fmt/format.h>

#include <cstdlib>
#include <exception>
#include <optional>

namespace devserver::app {

void SetUpHost(standin::Host& host, console::Sink& sink, const ServerOptions& options) {
  // Without --clock, --speed or --simulate the plugin reads the machine's clock, as on a real
  // server: a step of it (NTP, an administrator's date) reaches the policies as it would there.
  // Otherwise a simulated clock from the options' start and at their rate; in virtual time it
  // stands still between the steps the game loop makes.
  if (ClockIsSimulated(options)) {
    platform::UseSimulatedClock(options.clock_ticks.value_or(platform::WallClockTicks()),
                                options.simulate_ticks ? 0.0 : options.speed);
  }
  if (options.verbose) host.Log().set_level(spdlog::level::debug);
  if (options.quiet) {
    // The sink's level holds for every logger on it; the host's own then skips formatting
    // the lines it would not print.
    sink.set_level(spdlog::level::warn);
    host.Log().set_level(spdlog::level::warn);
  }
  host.SetCurrentDir(options.server_dir);
  host.Game().SetDayNumber(options.start_day);
  host.Log().info("server dir {}, day {}, local time {} ({}), {}", options.server_dir,
                  options.start_day, text::FormatLocalTime(platform::WallClockTicks()),
                  text::ZoneInUse(),
                  options.simulate_ticks ? std::string("virtual time")
                                         : fmt::format("clock speed x{}", options.speed));
  if (!options.clock_note.empty()) host.Log().info("{}", options.clock_note);
  // On Linux a simulation with such a zone was refused among the options and a live server runs
  // on in UTC; on Windows every run goes on in the zone the C runtime made of it, as the plugin
  // would on that server.
  if (const std::string zone = text::TimeZoneProblem(std::getenv("TZ")); !zone.empty()) {
    host.Log().warn("{}", zone);
  }
}

int RunCheck(const ServerOptions& options) {
  check::StopRemovesScratch();
  platform::UseSimulatedClock(options.clock_ticks.value_or(platform::WallClockTicks()), 0.0);
  standin::Host host;
  const check::Report report = check::CheckConfig(
      host, {options.server_dir, options.plugin, platform::WallClockTicks(), options.tick_ms,
             options.day_seconds, options.start_day, options.strict});
  std::string text;
  for (const std::string& line : report.lines) text += line + "\n";
  PrintOrFail(ForStandardOutput(text));
  if (!report.failure.empty()) {
    throw Failure(kCannotWork, "--check could not finish: " + report.failure);
  }
  return report.status;
}

std::optional<std::int32_t> ResetLimitOf(const ServerOptions& options) {
  const std::int64_t start = options.clock_ticks.value_or(platform::WallClockTicks());
#if !defined(_WIN32)
  platform::UseSimulatedClock(start, 0.0);
#endif
  const check::ConfigAnnotation annotation =
      check::AnnotateConfig(horolane::ConfigFileIn(options.server_dir));
  if (annotation.would_block || annotation.too_large) return std::nullopt;
  standin::Host host;
  const std::int64_t tick =
      static_cast<std::int64_t>(options.tick_ms) * (platform::kTicksPerSecond / 1000);
  try {
    const check::PluginReading reading = check::ReadThroughThePlugin(
        host, {options.plugin, options.server_dir, start, start + tick, options.start_day},
        annotation);
    if (!reading.Loaded() || !reading.On(horolane::policy::kResetDays.switch_key)) {
      return std::nullopt;
    }
    return reading.Number(horolane::setting::kDayToReset.name);
  } catch (const std::exception&) {
    // No scratch copy for the probe (a temporary folder missing or full): the chart goes
    // without the limit rather than the run without its chart.
    return std::nullopt;
  }
}

}  // namespace devserver::app
