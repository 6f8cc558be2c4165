/*
 * Builds the terminal form of one log line: time, level and message are joined first and wrapped
 * afterwards, so the prefix counts towards the width.
 */
#include "devserver/console/short_prefix.h"

#include "devserver/text/local_time_text.h"
#include "devserver/text/wrapped_text.h"

#include <fmt/format.h>

namespace devserver::console {

std::string ShortLine(std::int64_t ticks, spdlog::level::level_enum level, std::string_view message,
                      std::size_t width) {
  const auto fields = text::LocalFields(ticks);
  // The placeholder for a time that cannot be told is eight characters too, so following lines are
  // indented by 8 + 1 = 9 either way.
  const std::string time =
      fields ? fmt::format("{:02}:{:02}:{:02}", fields->tm_hour, fields->tm_min, fields->tm_sec)
             : std::string("--:--:--");
  const auto name = spdlog::level::to_string_view(level);
  const std::string line =
      level == spdlog::level::info
          ? fmt::format("{} {}", time, message)
          : fmt::format("{} {}: {}", time, std::string_view(name.data(), name.size()), message);
  std::string text;
  // The lines after the first under the text, clear of the column of times.
  for (const std::string& piece : text::FitLine(line, time.size() + 1, width)) {
    text += piece + "\n";
  }
  return text;
}

}  // namespace devserver::console
