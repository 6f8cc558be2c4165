#include "devserver/record/write_voice.h"

#include "devserver/text/local_time_text.h"
#include "platform/wall_clock.h"

#include <fmt/format.h>

namespace devserver::record {

WriteVoice::WriteVoice(standin::Host& host) : host_(host) {
  host_.OnWorldQuery(
      [this](const std::string& caller) { schedule_.Queried(caller, platform::WallClockTicks()); });
  host_.OnRegistryCall([this](const standin::RegistryCall& call) {
    if (call.operation == standin::RegistryOperation::kRegister &&
        call.channel == standin::Channel::kTimer) {
      schedule_.Registered(call.id);
    }
  });
}

void WriteVoice::Written(std::string_view writer, std::int32_t day) {
  if (writer != "console" && writer != "rcon") {
    host_.Log().info("day {} by {}", day, writer);
    return;
  }
  const std::int64_t now = platform::WallClockTicks();
  host_.Log().info("day {} by {}; {}", day, writer, OutlookText(NextActions(now), now));
}

std::vector<PolicySchedule::Next> WriteVoice::NextActions(std::int64_t now) const {
  return schedule_.NextActions(host_.Registry().Held(standin::Channel::kTimer), now);
}

std::string OutlookText(const std::vector<PolicySchedule::Next>& next, std::int64_t now) {
  std::string text;
  for (const PolicySchedule::Next& policy : next) {
    if (!text.empty()) text += ", ";
    if (PolicySchedule::AlwaysWrites(policy.id)) {
      return text + fmt::format("{} writes over it at {}", policy.id, WhenText(policy.ticks, now));
    }
    text += fmt::format("{} checks it at {}", policy.id, WhenText(policy.ticks, now));
  }
  return text.empty() ? "no policy is on: it stands" : text;
}

std::string WhenText(std::int64_t ticks, std::int64_t now) {
  if (ticks <= now) return "the next tick";
  // "2026-12-20 23:59:30 Sunday": the date, the time, the weekday.
  const std::string when = text::FormatLocalTime(ticks);
  const std::string today = text::FormatLocalTime(now);
  if (when.substr(0, 10) == today.substr(0, 10)) return when.substr(11, 8);
  return when.substr(0, 19);
}

}  // namespace devserver::record
