#include "devserver/app/host_set_up.h"

#include "devserver/app/standard_output.h"
#include "devserver/check/config_check.h"
#include "devserver/text/local_time_text.h"
#include "devserver/text/time_zone_name.h"
#include "platform/wall_clock.h"
#include "standin/clock_source.h"

#include <fmt/format.h>

#include <cstdlib>

namespace devserver::app {

void SetUpHost(standin::Host& host, console::ConsoleSink& sink, const ServerOptions& options) {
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
  host.Log().info("server dir {}, day {}, local time {} (TZ {}), {}", options.server_dir,
                  options.start_day, text::FormatLocalTime(platform::WallClockTicks()),
                  std::getenv("TZ") != nullptr ? std::getenv("TZ") : "unset",
                  options.simulate_ticks ? std::string("virtual time")
                                         : fmt::format("clock speed x{}", options.speed));
  // A simulation with such a zone was refused among the options; a live server runs on in UTC.
  if (const std::string zone = text::TimeZoneProblem(std::getenv("TZ")); !zone.empty()) {
    host.Log().warn("{}", zone);
  }
}

int RunCheck(const ServerOptions& options) {
  platform::UseSimulatedClock(options.clock_ticks.value_or(platform::WallClockTicks()), 0.0);
  standin::Host host;
  const check::CheckReport report = check::CheckConfig(
      host, {options.server_dir, options.plugin, platform::WallClockTicks(), options.tick_ms,
             options.day_seconds, options.start_day, options.strict});
  std::string text;
  for (const std::string& line : report.lines) text += line + "\n";
  const std::string reason = WriteStandardOutput(text);
  return reason.empty() ? report.status : StandardOutputFailed(reason, report.status);
}

}  // namespace devserver::app
