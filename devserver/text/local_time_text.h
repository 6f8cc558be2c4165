#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// Local date and time as an administrator writes and reads them, in the process's time zone
// (TZ), against wall-clock ticks.
namespace devserver::text {

// "2026-12-20T23:59:30" (or with a space for the T, or without the seconds) as ticks, the
// year in four digits. None for other text and for dates that do not exist, such as
// 2026-02-30.
std::optional<std::int64_t> ParseLocalTime(std::string_view text);

// Why ParseLocalTime refuses `text`, or empty when it reads it: what a local time looks like;
// for a day past its month's end, "2027-02-30 does not exist: February 2027 has 28 days"; for
// one in the hour the zone skips when summer time starts, "2027-03-28 02:30 does not exist in
// Europe/Paris: the clocks go from 02:00 to 03:00".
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
