#pragma once

#include <string>

namespace devserver::text {

// What is wrong with `tz`, the value of TZ, as a time zone; empty when it names one. The C
// library takes a name it cannot resolve, such as "Europe/paris", for UTC without a word, so
// that every local time would be off. A zone is named by a file of the time zone database
// (below TZDIR, or /usr/share/zoneinfo; an absolute path; an optional leading ':'), or by a
// POSIX rule such as "UTC0", "CET-1CEST" or "EST5EDT,M3.2.0,M11.1.0". Null or empty: the
// system's zone, which is fine.
// On Windows every TZ is a problem: its C runtime, the plugin's, reads the first three letters
// as the zone's name, a number of hours, and any text after as summer time on US dates,
// whatever the rule says ("CET-1CEST,M3.5.0,M10.5.0/3" changes on US dates, "Europe/Paris" is
// UTC with US summer time); the answer names what the runtime makes of it.
std::string TimeZoneProblem(const char* tz);

// The zone local times are in when TZ is unset: on Windows the system's zone by its key name,
// as `tzutil /g` prints it (its standard name where there is no key); elsewhere empty, the C
// library's own (/etc/localtime).
std::string SystemZoneName();

// The zone as the start line names it: "TZ Europe/Paris", "TZ unset", or on Windows "Windows
// zone W. Europe Standard Time, TZ unset".
std::string ZoneInUse();

// The zone as a chart's title names it: TZ's value (on Windows with what its C runtime makes of
// it), "the Windows zone W. Europe Standard Time (TZ unset)", or empty for the system's zone
// elsewhere.
std::string ChartZoneName();

// A line that names the zone at the head of a simulation's summary: on Windows only, where the
// offsets alone do not tell which of the system's zones is in use; otherwise empty.
std::string SummaryZoneLine();

}  // namespace devserver::text
