/*
 * Builds one terminal log line, newline included, from ticks, a level and a message, leaving out
 * the level when it is info.
 */
#include "devserver/console/short_prefix.h"

#include "devserver/text/local_time_text.h"

#include <fmt/format.h>

namespace devserver::console {

std::string ShortLine(std::int64_t ticks, spdlog::level::level_enum level,
                      std::string_view message) {
  const auto fields = text::LocalFields(ticks);
  // Ticks that yield no local fields get dashes, eight columns like a real time.
  const std::string time =
      fields ? fmt::format("{:02}:{:02}:{:02}", fields->tm_hour, fields->tm_min, fields->tm_sec)
             : std::string("--:--:--");
  if (level == spdlog::level::info) return fmt::format("{} {}\n", time, message);
  const auto name = spdlog::level::to_string_view(level);
  return fmt::format("{} {}: {}\n", time, std::string_view(name.data(), name.size()), message);
}

}  // namespace devserver::console
