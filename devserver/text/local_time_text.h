#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// Local date and time as an administrator writes and reads them, in the process's time zone
// (TZ), against wall-clock ticks.
namespace devserver::text {

// A local date and time as written: "2026-12-20T23:59:30" (or with a space for the T, or
// without the seconds), the year in four digits, read in the process's zone, with an offset
// from UTC where one is written ("2027-10-31T02:30+01:00"). One reading for every place that
// takes a local time (--clock, the console's clock, a --commands script), whatever was read
// before it.
struct LocalTimeReading {
  // None for other text, for dates that do not exist (2026-02-30), for a time that the zone
  // skips, and for an offset that the zone does not have at that time.
  std::optional<std::int64_t> ticks;
  // Why there are no ticks: what a local time looks like, or, for one in the hour the zone
  // skips when summer time starts, "2027-03-28 02:30 does not exist in Europe/Paris: the
  // clocks go from 02:00 to 03:00".
  std::string problem;
  // For a time that occurs twice, as in the hour that repeats when summer time ends, which
  // one was taken (the first) and how to write the other: "2027-10-31 02:30 occurs twice in
  // Europe/Paris, at +02:00 and at +01:00: taken as the first (+02:00); write
  // 2027-10-31T02:30+01:00 for the second". Empty otherwise.
  std::string note;
};
LocalTimeReading ReadLocalTime(std::string_view text);

// ReadLocalTime's ticks, and its problem (empty when it reads the text): for a day past its
// month's end, "2027-02-30 does not exist: February 2027 has 28 days".
std::optional<std::int64_t> ParseLocalTime(std::string_view text);
std::string LocalTimeProblem(std::string_view text);

// "2026-12-20 23:59:30 Sunday".
std::string FormatLocalTime(std::int64_t ticks);

// "2026-12-20 23:59:30 Sunday +01:00": with its offset, one instant even in the hour that
// repeats when summer time ends.
std::string FormatLocalInstant(std::int64_t ticks);

// "2026-12-20 23:59:30.250", as a spreadsheet reads it.
std::string FormatLocalTimestamp(std::int64_t ticks);

// The zone's offset from UTC at that instant, "+01:00": a local time alone names two instants
// in the hour that repeats when summer time ends. With its seconds where it has any, as local
// mean times had ("-00:44:30"). Empty where the conversion fails.
std::string FormatUtcOffset(std::int64_t ticks);

// The calendar fields in the zone; none for an instant the C library cannot convert.
std::optional<std::tm> LocalFields(std::int64_t ticks);

// Whether two sets of calendar fields fall on one date.
bool SameLocalDate(const std::tm& a, const std::tm& b);

}  // namespace devserver::text
