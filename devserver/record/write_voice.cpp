/*
 * Logs each write of the day number and, for one from the console or RCON, adds which policies
 * will check it or write over it, and when. Two host subscriptions keep the schedule current:
 * world queries set deadlines and timer registrations clear them. Written takes the forecast for
 * the timers held at that moment, OutlookText words the list, and WhenText words each instant in
 * it.
 */
#include "devserver/record/write_voice.h"

#include "devserver/text/local_time_text.h"
#include "platform/wall_clock.h"

#include <fmt/format.h>

#include <ctime>
#include <optional>

namespace devserver::record {

// Both callbacks capture `this`, so the voice must stay at its address while the subscriptions
// live.
WriteVoice::WriteVoice(standin::Host& host)
    : host_(host),
      queries_(host_.OnWorldQuery([this](const std::string& caller) {
        schedule_.Queried(caller, platform::WallClockTicks());
      })),
      registrations_(host_.OnRegistryCall([this](const standin::RegistryCall& call) {
        if (call.operation == standin::RegistryOperation::kRegister &&
            call.channel == standin::Channel::kTimer) {
          schedule_.Registered(call.id);
        }
      })) {}

void WriteVoice::Written(std::string_view writer, std::int32_t day) {
  if (writer != "console" && writer != "rcon") {
    host_.Log().info("day {} by {}", day, writer);
    return;
  }
  // One reading serves both the forecast and its wording, so a policy due at once equals `now` and
  // reads "the next tick".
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
      // The list ends at the first policy sure to write, as later ones will not meet the value
      // just set. With resetdays due before forceweekday the text is "resetdays checks it at
      // 05:50:00, forceweekday writes over it at 05:51:12".
      return text + fmt::format("{} writes over it at {}", policy.id, WhenText(policy.ticks, now));
    }
    text += fmt::format("{} checks it at {}", policy.id, WhenText(policy.ticks, now));
  }
  return text.empty() ? "no policy is on: it stands" : text;
}

namespace {

// Where FormatLocalTime's text has its date in the first ten characters.
bool FourDigitYear(const std::tm& fields) {
  // `tm_year` counts from 1900, so 126 means 2026.
  return fields.tm_year + 1900 >= 1000 && fields.tm_year + 1900 <= 9999;
}

}  // namespace

// Each day.set tells one: on the same date the time of day is made from the fields alone,
// without formatting the two dates that the text would compare.
std::string WhenText(std::int64_t ticks, std::int64_t now) {
  if (ticks <= now) return "the next tick";
  const std::optional<std::tm> when_fields = text::LocalFields(ticks);
  const std::optional<std::tm> today_fields = text::LocalFields(now);
  if (when_fields && today_fields && FourDigitYear(*when_fields) && FourDigitYear(*today_fields) &&
      text::SameLocalDate(*when_fields, *today_fields)) {
    return fmt::format("{:02}:{:02}:{:02}", when_fields->tm_hour, when_fields->tm_min,
                       when_fields->tm_sec);
  }
  // "2026-12-20 23:59:30 Sunday": the date, the time, the weekday.
  const std::string when = text::FormatLocalTime(ticks);
  const std::string today = text::FormatLocalTime(now);
  // Reached when the fields are missing, a year has not four digits or the dates differ. In the
  // example above, characters 0 to 9 are the date and the 8 from position 11 are "23:59:30"; the
  // first 19 hold both without the weekday.
  if (when.substr(0, 10) == today.substr(0, 10)) return when.substr(11, 8);
  return when.substr(0, 19);
}

}  // namespace devserver::record
