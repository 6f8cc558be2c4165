#include "devserver/text/local_time_text.h"

#include "standin/clock_source.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <sstream>
#include <string>

namespace devserver::text {
namespace {

constexpr std::array<const char*, 4> kFormats = {"%Y-%m-%dT%H:%M:%S", "%Y-%m-%d %H:%M:%S",
                                                 "%Y-%m-%dT%H:%M", "%Y-%m-%d %H:%M"};

std::optional<std::tm> ReadFields(const std::string& text, const char* format) {
  std::tm fields{};
#if defined(_WIN32)
  // MinGW has no strptime; the C++ library reads the same fields, but stops without failing
  // where the text ends before the format does ("2026-12-20" would be midnight): the text must
  // have the format's separators.
  const auto count = [](std::string_view in, char c) { return std::ranges::count(in, c); };
  const std::string_view wanted(format);
  for (const char separator : {'T', ' ', ':'}) {
    if (count(text, separator) != count(wanted, separator)) return std::nullopt;
  }
  std::istringstream in(text);
  in >> std::get_time(&fields, format);
  // All of it, or it is not a date and time: "2026-12-20T23:59:30Z" names another zone.
  if (in.fail() || in.peek() != std::istringstream::traits_type::eof()) return std::nullopt;
#else
  const char* end = strptime(text.c_str(), format, &fields);
  // All of it, or it is not a date and time: "2026-12-20T23:59:30Z" names another zone.
  if (end == nullptr || *end != '\0') return std::nullopt;
#endif
  return fields;
}

// mktime moves a day that does not exist (the 30th of February) into the next month; a date
// that comes back changed was never one.
bool SameDateAndTime(const std::tm& written, const std::tm& normalised) {
  return written.tm_year == normalised.tm_year && written.tm_mon == normalised.tm_mon &&
         written.tm_mday == normalised.tm_mday && written.tm_hour == normalised.tm_hour &&
         written.tm_min == normalised.tm_min;
}

std::optional<std::int64_t> ToTicks(const std::tm& written) {
  std::tm local = written;
  local.tm_isdst = -1;  // whatever the zone says for that date
  tzset();
  const std::time_t seconds = std::mktime(&local);
  if (seconds == static_cast<std::time_t>(-1) || !SameDateAndTime(written, local))
    return std::nullopt;
  return static_cast<std::int64_t>(seconds) * platform::kTicksPerSecond;
}

// The written fields read as UTC: whether the calendar has that date and time at all.
bool InTheCalendar(const std::tm& written) {
  std::tm utc = written;
#if defined(_WIN32)
  if (_mkgmtime(&utc) == -1) return false;
#else
  if (timegm(&utc) == -1) return false;
#endif
  return SameDateAndTime(written, utc);
}

std::optional<std::tm> ReadAnyFormat(std::string_view text) {
  // strptime reads a year of any length: "26-12-20" would be the year 26.
  const auto digit = [&text](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
  if (text.size() < 5 || !digit(0) || !digit(1) || !digit(2) || !digit(3) || text[4] != '-') {
    return std::nullopt;
  }
  const std::string copy(text);
  for (const char* format : kFormats) {
    if (const auto fields = ReadFields(copy, format)) return fields;
  }
  return std::nullopt;
}

std::string Clock(std::time_t seconds) {
  std::tm fields{};
#if defined(_WIN32)
  gmtime_s(&fields, &seconds);
#else
  gmtime_r(&seconds, &fields);
#endif
  std::ostringstream out;
  out << std::put_time(&fields, "%H:%M");
  return out.str();
}

long OffsetAt(std::time_t seconds) {
  const auto local = LocalFields(static_cast<std::int64_t>(seconds) * platform::kTicksPerSecond);
  if (!local) return 0;
#if defined(_WIN32)
  std::tm fields = *local;
  return static_cast<long>(_mkgmtime(&fields) - seconds);
#else
  return local->tm_gmtoff;
#endif
}

// A local time in the hour that summer time skips: where the clocks jump, told as they show
// it, "from 02:00 to 03:00".
std::string SkippedBy(const std::tm& written) {
  std::tm local = written;
  local.tm_isdst = -1;
  const std::time_t after = std::mktime(&local);
  if (after == static_cast<std::time_t>(-1)) return "";
  // The jump lies within the two days before the instant mktime moved the time to.
  std::time_t low = after - 2 * 86400;
  std::time_t high = after;
  const long offset_after = OffsetAt(after);
  if (OffsetAt(low) == offset_after) return "";
  while (high - low > 1) {
    const std::time_t middle = low + (high - low) / 2;
    (OffsetAt(middle) == offset_after ? high : low) = middle;
  }
  return "the clocks go from " + Clock(high + OffsetAt(low)) + " to " + Clock(high + offset_after);
}

}  // namespace

std::string LocalTimeProblem(std::string_view text) {
  const auto fields = ReadAnyFormat(text);
  if (fields && ToTicks(*fields)) return "";
  const std::string usage =
      "not a local date and time such as 2026-12-20T23:59:30, its year in four digits";
  if (!fields || !InTheCalendar(*fields)) return usage;
  const std::string jump = SkippedBy(*fields);
  if (jump.empty()) return usage;
  std::ostringstream written;
  written << std::put_time(&*fields, fields->tm_sec != 0 ? "%Y-%m-%d %H:%M:%S" : "%Y-%m-%d %H:%M");
  const char* zone = std::getenv("TZ");
  return written.str() + " does not exist in " +
         (zone != nullptr && *zone != '\0' ? std::string(zone) : std::string("the local zone")) +
         ": " + jump;
}

std::optional<std::int64_t> ParseLocalTime(std::string_view text) {
  const auto fields = ReadAnyFormat(text);
  if (!fields) return std::nullopt;
  return ToTicks(*fields);
}

std::optional<std::tm> LocalFields(std::int64_t ticks) {
  const auto time = static_cast<std::time_t>(platform::FloorSeconds(ticks));
  // Read once, as the C runtime's stand-in does; a process that changes TZ calls tzset.
  [[maybe_unused]] static const bool zone_read = [] {
    tzset();
    return true;
  }();
  std::tm local{};
#if defined(_WIN32)
  if (localtime_s(&local, &time) != 0) return std::nullopt;
#else
  if (localtime_r(&time, &local) == nullptr) return std::nullopt;
#endif
  return local;
}

bool SameLocalDate(const std::tm& a, const std::tm& b) {
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday;
}

// The C library's own formatting, as put_time's in the classic locale, which the server never
// changes, and without a stream: each command over RCON tells when a policy writes next, and
// a stream's set-up and its locale's look-ups cost many times the formatting itself.
std::string FormatLocalTime(std::int64_t ticks) {
  const auto local = LocalFields(ticks);
  if (!local) return "(not a representable time)";
  // Room for the longest year an int holds, with its sign, and the longest weekday.
  std::array<char, 64> text{};
  const std::size_t length =
      std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S %A", &*local);
  return std::string(text.data(), length);
}

std::string FormatLocalInstant(std::int64_t ticks) {
  return FormatLocalTime(ticks) + " " + FormatUtcOffset(ticks);
}

std::string FormatLocalTimestamp(std::int64_t ticks) {
  const auto local = LocalFields(ticks);
  if (!local) return "(not a representable time)";
  const std::int64_t milliseconds =
      (ticks - platform::FloorSeconds(ticks) * platform::kTicksPerSecond) /
      (platform::kTicksPerSecond / 1000);
  std::ostringstream out;
  out << std::put_time(&*local, "%Y-%m-%d %H:%M:%S") << '.' << std::setw(3) << std::setfill('0')
      << milliseconds;
  return out.str();
}

std::string FormatUtcOffset(std::int64_t ticks) {
  auto local = LocalFields(ticks);
  if (!local) return "";
    // The local fields read as if they were UTC, against the instant itself.
#if defined(_WIN32)
  const std::time_t as_utc = _mkgmtime(&*local);
#else
  const std::time_t as_utc = timegm(&*local);
#endif
  const std::int64_t offset = static_cast<std::int64_t>(as_utc) - platform::FloorSeconds(ticks);
  const std::int64_t magnitude = offset < 0 ? -offset : offset;
  std::ostringstream out;
  out << (offset < 0 ? '-' : '+') << std::setfill('0') << std::setw(2) << magnitude / 3600 << ':'
      << std::setw(2) << magnitude / 60 % 60;
  // Local mean times such as Monrovia's until 1972 (-00:44:30) are off by seconds too.
  if (magnitude % 60 != 0) out << ':' << std::setw(2) << magnitude % 60;
  return out.str();
}

}  // namespace devserver::text
