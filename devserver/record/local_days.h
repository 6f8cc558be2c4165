#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

// The calendar days of the process's time zone (TZ) as they pass, against the wall clock's
// 100 ns ticks since 1970 UTC: where each begins, which dates there are, and the instants of
// times of day. A zone may cut a day short, make it longer, or skip a date altogether (a zone
// that moves across the date line), so none of this steps by 24 hours.
namespace devserver::record {

// The local date of an instant; the epoch's for an instant the C library cannot convert.
std::chrono::year_month_day LocalDate(std::int64_t ticks);

// The first whole second after `ticks` whose local date is not that of `ticks`: the next local
// midnight, or the next day's first second where the zone's clock jumps over midnight. A date
// that a change of zone skips is the date of no instant, so the day found is the one after it.
// None when the C library cannot convert the days ahead.
std::optional<std::int64_t> NextLocalDayStart(std::int64_t ticks);

// The instant at which the zone's clock reads `minute_of_day` (0 to 1439) on `date`; none where
// the clock jumps over it. Where it reads it twice, at the end of summer time, one of the two.
std::optional<std::int64_t> LocalInstant(std::chrono::year_month_day date, int minute_of_day);

}  // namespace devserver::record
