#pragma once

#include <string>

namespace devserver::text {

// What is wrong with `tz`, the value of TZ, as a time zone; empty when it names one. The C
// library takes a name it cannot resolve, such as "Europe/paris", for UTC without a word, so
// that every local time would be off. A zone is named by a file of the time zone database
// (below TZDIR, or /usr/share/zoneinfo; an absolute path; an optional leading ':'), or by a
// POSIX rule such as "UTC0", "CET-1CEST" or "EST5EDT,M3.2.0,M11.1.0". Null or empty: the
// system's zone, which is fine.
std::string TimeZoneProblem(const char* tz);

}  // namespace devserver::text
