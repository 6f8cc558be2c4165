/*
 * Gathers the answer to `status` as six lines, in a fixed order, from the host, the clock and the
 * write voice. The helpers turn what may be missing into words, so each line has a value even with
 * no plugin, no commands or no policies.
 */
#include "devserver/console/status_report.h"

#include "devserver/text/local_time_text.h"
#include "platform/wall_clock.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace devserver::console {
namespace {

std::string Held(standin::Host& host, standin::Channel channel) {
  const std::vector<std::string> ids = host.Registry().Held(channel);
  return ids.empty() ? "(none)" : fmt::format("{}", fmt::join(ids, ", "));
}

std::string Plugin(standin::Host& host) {
  return host.PluginLoaded() ? "loaded from " + host.PluginPath() : "not loaded";
}

std::string Policies(const std::vector<record::PolicySchedule::Next>& next, std::int64_t now) {
  if (next.empty()) return "none on";
  std::string text;
  for (const record::PolicySchedule::Next& policy : next) {
    // The separator goes before each entry except the first, known by the text still being empty:
    // two policies read "A checks at T1, B writes at T2".
    text += fmt::format("{}{} {} at {}", text.empty() ? "" : ", ", policy.id,
                        record::PolicySchedule::AlwaysWrites(policy.id) ? "writes" : "checks",
                        record::WhenText(policy.ticks, now));
  }
  return text;
}

}  // namespace

std::vector<std::string> StatusReport(standin::Host& host, double speed,
                                      const record::WriteVoice& voice) {
  // One reading of the clock serves the local time, the search for next actions and their wording,
  // so the lines agree with each other.
  const std::int64_t now = platform::WallClockTicks();
  const std::vector<record::PolicySchedule::Next> next = voice.NextActions(now);
  // A speed of 0 is shown as virtual time; another value is shown as a factor, so 60 reads "clock
  // speed x60".
  return {
      fmt::format("day number: {}", host.Game().DayNumber()),
      fmt::format("local time: {} ({})", text::FormatLocalTime(now),
                  speed == 0 ? std::string("virtual time") : fmt::format("clock speed x{}", speed)),
      fmt::format("plugin: {}", Plugin(host)),
      fmt::format("console commands: {}", Held(host, standin::Channel::kConsole)),
      fmt::format("rcon commands: {}", Held(host, standin::Channel::kRcon)),
      fmt::format("policies: {}", Policies(next, now)),
  };
}

}  // namespace devserver::console
