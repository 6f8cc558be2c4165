#include "devserver/record/local_days.h"

#include "devserver/text/local_time_text.h"
#include "platform/wall_clock.h"

#include <time.h>

#include <ctime>

namespace devserver::record {
namespace {

constexpr std::int64_t kHour = 3600;
// Longer than any local day, even one lengthened by a change of zone.
constexpr std::int64_t kLongestDay = 72 * kHour;

std::int64_t FloorSeconds(std::int64_t ticks) {
  const std::int64_t seconds = ticks / platform::kTicksPerSecond;
  return ticks % platform::kTicksPerSecond < 0 ? seconds - 1 : seconds;
}

std::chrono::year_month_day DateAtSecond(std::int64_t second) {
  return LocalDate(second * platform::kTicksPerSecond);
}

// The first second after `from` whose date is not `date`, found by the hour and then narrowed
// to the second: the slow way, for days that do not end at midnight by their own clock.
std::optional<std::int64_t> SearchDayEnd(std::int64_t from, std::chrono::year_month_day date) {
  std::int64_t inside = from;
  for (std::int64_t hour = kHour; hour <= kLongestDay; hour += kHour) {
    const std::int64_t probe = from + hour;
    if (DateAtSecond(probe) == date) {
      inside = probe;
      continue;
    }
    std::int64_t outside = probe;
    while (outside - inside > 1) {
      const std::int64_t middle = inside + (outside - inside) / 2;
      (DateAtSecond(middle) == date ? inside : outside) = middle;
    }
    return outside;
  }
  return std::nullopt;
}

}  // namespace

std::chrono::year_month_day LocalDate(std::int64_t ticks) {
  const auto local = text::LocalFields(ticks);
  if (!local) return std::chrono::year_month_day{std::chrono::sys_days{}};
  return std::chrono::year{local->tm_year + 1900} /
         std::chrono::month{static_cast<unsigned>(local->tm_mon + 1)} /
         std::chrono::day{static_cast<unsigned>(local->tm_mday)};
}

std::optional<std::int64_t> NextLocalDayStart(std::int64_t ticks) {
  const std::int64_t second = FloorSeconds(ticks);
  const auto local = text::LocalFields(ticks);
  if (!local) return std::nullopt;
  const std::chrono::year_month_day date = LocalDate(ticks);
  // Nearly every day ends when its own clock reaches midnight.
  const std::int64_t midnight =
      second + 24 * kHour - (local->tm_hour * kHour + local->tm_min * 60 + local->tm_sec);
  if (DateAtSecond(midnight) != date && DateAtSecond(midnight - 1) == date) {
    return midnight * platform::kTicksPerSecond;
  }
  const auto end = SearchDayEnd(second, date);
  if (!end) return std::nullopt;
  return *end * platform::kTicksPerSecond;
}

std::optional<std::int64_t> LocalInstant(std::chrono::year_month_day date, int minute_of_day) {
  std::tm fields{};
  fields.tm_year = static_cast<int>(date.year()) - 1900;
  fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  fields.tm_hour = minute_of_day / 60;
  fields.tm_min = minute_of_day % 60;
  fields.tm_isdst = -1;  // whatever the zone says for that date
  const std::tm asked = fields;
  tzset();
  const std::time_t seconds = std::mktime(&fields);
  // mktime moves a time the clock jumps over to one it reads; such a time is not on the clock.
  if (seconds == static_cast<std::time_t>(-1) || fields.tm_year != asked.tm_year ||
      fields.tm_mon != asked.tm_mon || fields.tm_mday != asked.tm_mday ||
      fields.tm_hour != asked.tm_hour || fields.tm_min != asked.tm_min) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(seconds) * platform::kTicksPerSecond;
}

}  // namespace devserver::record
