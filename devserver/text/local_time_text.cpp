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
#include <vector>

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

std::string OffsetFromSeconds(std::int64_t offset) {
  const std::int64_t magnitude = offset < 0 ? -offset : offset;
  std::ostringstream out;
  out << (offset < 0 ? '-' : '+') << std::setfill('0') << std::setw(2) << magnitude / 3600 << ':'
      << std::setw(2) << magnitude / 60 % 60;
  // Local mean times such as Monrovia's until 1972 (-00:44:30) are off by seconds too.
  if (magnitude % 60 != 0) out << ':' << std::setw(2) << magnitude % 60;
  return out.str();
}

// mktime is not asked: for an hour that occurs twice its answer depends on what it was asked
// before, and its -1 for a failure is also the last second of 1969.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto of_era = static_cast<unsigned>(year - era * 400);
  const unsigned of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned of_era_days = of_era * 365 + of_era / 4 - of_era / 100 + of_year;
  return era * 146097 + static_cast<std::int64_t>(of_era_days) - 719468;
}

unsigned DaysInMonth(std::int64_t year, int month) {
  constexpr std::array<unsigned, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 1 && leap ? 29 : kDays.at(static_cast<std::size_t>(month));
}

// Whether the calendar has that date and time at all (the 30th of February has none).
bool InTheCalendar(const std::tm& written) {
  const std::int64_t year = std::int64_t{written.tm_year} + 1900;
  return written.tm_mon >= 0 && written.tm_mon < 12 && written.tm_mday >= 1 &&
         static_cast<unsigned>(written.tm_mday) <= DaysInMonth(year, written.tm_mon) &&
         written.tm_hour >= 0 && written.tm_hour < 24 && written.tm_min >= 0 &&
         written.tm_min < 60 && written.tm_sec >= 0 && written.tm_sec < 60;
}

// "2027-02-30 does not exist: February 2027 has 28 days" for a day of the month past the
// month's last, which strptime reads (it knows 31 days for every month); empty otherwise.
std::string PastTheMonthsEnd(const std::tm& written) {
  constexpr std::array<const char*, 12> kMonths = {"January",   "February", "March",    "April",
                                                   "May",       "June",     "July",     "August",
                                                   "September", "October",  "November", "December"};
  if (written.tm_mon < 0 || written.tm_mon > 11) return "";
  const std::int64_t year = std::int64_t{written.tm_year} + 1900;
  const unsigned days = DaysInMonth(year, written.tm_mon);
  if (written.tm_mday <= static_cast<int>(days)) return "";
  std::ostringstream date;
  date << std::put_time(&written, "%Y-%m-%d");
  return date.str() + " does not exist: " + kMonths[static_cast<std::size_t>(written.tm_mon)] +
         " " + std::to_string(year) + " has " + std::to_string(days) + " days";
}

// The written fields read as UTC, in seconds since 1970.
std::int64_t AsUtc(const std::tm& written) {
  const std::int64_t days =
      DaysFromCivil(std::int64_t{written.tm_year} + 1900, static_cast<unsigned>(written.tm_mon) + 1,
                    static_cast<unsigned>(written.tm_mday));
  return days * 86400 + written.tm_hour * 3600 + written.tm_min * 60 + written.tm_sec;
}

bool SameFields(const std::tm& a, const std::tm& b) {
  return SameLocalDate(a, b) && a.tm_hour == b.tm_hour && a.tm_min == b.tm_min &&
         a.tm_sec == b.tm_sec;
}

// Every instant whose local time in the zone is the written one, the earliest first: none in
// a gap that the zone skips, two in the hour that repeats. The offsets tried are those of the
// day before and the day after, which hold any change of the zone's near that time.
std::vector<std::time_t> InstantsOf(const std::tm& written) {
  const std::int64_t as_utc = AsUtc(written);
  std::vector<std::time_t> instants;
  for (const std::int64_t around : {as_utc - 86400, as_utc, as_utc + 86400}) {
    const auto instant =
        static_cast<std::time_t>(as_utc - OffsetAt(static_cast<std::time_t>(around)));
    const auto local = LocalFields(static_cast<std::int64_t>(instant) * platform::kTicksPerSecond);
    if (!local || !SameFields(*local, written)) continue;
    if (std::find(instants.begin(), instants.end(), instant) == instants.end()) {
      instants.push_back(instant);
    }
  }
  std::sort(instants.begin(), instants.end());
  return instants;
}

// "2027-10-31 02:30", with the seconds where there are any; `separator` between date and time.
std::string Shown(const std::tm& written, const char* separator = " ") {
  std::ostringstream out;
  out << std::put_time(&written, "%Y-%m-%d") << separator
      << std::put_time(&written, written.tm_sec != 0 ? "%H:%M:%S" : "%H:%M");
  return out.str();
}

std::string ZoneName() {
  const char* zone = std::getenv("TZ");
  return zone != nullptr && *zone != '\0' ? std::string(zone) : std::string("the local zone");
}

std::string OffsetText(std::time_t instant) {
  return FormatUtcOffset(static_cast<std::int64_t>(instant) * platform::kTicksPerSecond);
}

struct Written {
  std::tm fields{};
  std::optional<std::int64_t> offset;  // seconds east of UTC, where the text gives one
};

// "2027-10-31T02:30" or "2027-10-31T02:30+01:00": an offset names one of the two instants of
// an hour that occurs twice.
std::optional<Written> ReadWritten(std::string_view text) {
  Written written;
  if (text.size() > 6) {
    const std::string_view tail = text.substr(text.size() - 6);
    const auto digit = [&tail](std::size_t i) { return tail[i] >= '0' && tail[i] <= '9'; };
    if ((tail[0] == '+' || tail[0] == '-') && digit(1) && digit(2) && tail[3] == ':' && digit(4) &&
        digit(5)) {
      const int hours = (tail[1] - '0') * 10 + (tail[2] - '0');
      const int minutes = (tail[4] - '0') * 10 + (tail[5] - '0');
      if (hours > 14 || minutes > 59) return std::nullopt;
      written.offset = (tail[0] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
      text.remove_suffix(6);
    }
  }
  const auto fields = ReadAnyFormat(text);
  if (!fields) return std::nullopt;
  written.fields = *fields;
  return written;
}

LocalTimeReading WithOffset(const Written& written, const std::vector<std::time_t>& instants) {
  LocalTimeReading reading;
  const auto instant = static_cast<std::time_t>(AsUtc(written.fields) - *written.offset);
  if (std::find(instants.begin(), instants.end(), instant) != instants.end()) {
    reading.ticks = static_cast<std::int64_t>(instant) * platform::kTicksPerSecond;
    return reading;
  }
  std::string offsets;
  for (const std::time_t other : instants) {
    offsets += (offsets.empty() ? "" : " or ") + OffsetText(other);
  }
  reading.problem = Shown(written.fields) + " in " + ZoneName() +
                    (offsets.empty() ? " does not exist" : " is at " + offsets) + ", not " +
                    OffsetFromSeconds(*written.offset);
  return reading;
}

}  // namespace

LocalTimeReading ReadLocalTime(std::string_view text) {
  LocalTimeReading reading;
  const auto written = ReadWritten(text);
  if (!written || !InTheCalendar(written->fields)) {
    const std::string past_the_end = written ? PastTheMonthsEnd(written->fields) : "";
    reading.problem =
        !past_the_end.empty()
            ? past_the_end
            : "not a local date and time such as 2026-12-20T23:59:30, its year in four digits";
    return reading;
  }
  const std::vector<std::time_t> instants = InstantsOf(written->fields);
  if (written->offset) return WithOffset(*written, instants);
  if (instants.empty()) {
    const std::string jump = SkippedBy(written->fields);
    reading.problem = Shown(written->fields) + " does not exist in " + ZoneName() +
                      (jump.empty() ? "" : ": " + jump);
    return reading;
  }
  reading.ticks = static_cast<std::int64_t>(instants.front()) * platform::kTicksPerSecond;
  if (instants.size() > 1) {
    const std::string first = OffsetText(instants.front());
    const std::string second = OffsetText(instants.back());
    reading.note = Shown(written->fields) + " occurs twice in " + ZoneName() + ", at " + first +
                   " and at " + second + ": taken as the first (" + first + "); write " +
                   Shown(written->fields, "T") + second + " for the second";
  }
  return reading;
}

std::optional<std::int64_t> ParseLocalTime(std::string_view text) {
  return ReadLocalTime(text).ticks;
}

std::string LocalTimeProblem(std::string_view text) { return ReadLocalTime(text).problem; }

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
  return OffsetFromSeconds(static_cast<std::int64_t>(as_utc) - platform::FloorSeconds(ticks));
}

}  // namespace devserver::text
