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

}  // namespace

std::vector<std::string> StatusReport(standin::Host& host, double speed) {
  return {
      fmt::format("day number: {}", host.Game().DayNumber()),
      fmt::format("local time: {} ({})", text::FormatLocalTime(platform::WallClockTicks()),
                  speed == 0 ? std::string("virtual time") : fmt::format("clock speed x{}", speed)),
      fmt::format("plugin: {}", Plugin(host)),
      fmt::format("console commands: {}", Held(host, standin::Channel::kConsole)),
      fmt::format("rcon commands: {}", Held(host, standin::Channel::kRcon)),
      fmt::format("timer callbacks: {}", Held(host, standin::Channel::kTimer)),
      fmt::format("game allocator: {} live blocks", host.Allocator().GetCounts().live_blocks),
  };
}

}  // namespace devserver::console
