#pragma once

#include <cstdint>
#include <string>

namespace devserver::text {

// Appends a local timestamp with its offset from UTC, "2026-12-20 23:59:30.250+01:00", byte for
// byte as FormatLocalTimestamp followed by FormatUtcOffset write it, for a stream of instants
// such as the rows of a timeline. The C library's conversion runs once per local day: within a
// day whose offset holds, the time of day is worked out from the instant. Not safe from
// several threads; a process that changes TZ makes a new one.
class LocalStamps {
 public:
  void AppendTo(std::string& out, std::int64_t ticks);

 private:
  // Sets up the day of `seconds` when the C library converts it; false when it does not.
  bool Learn(std::int64_t seconds, std::int64_t ticks);

  // The day held: the whole seconds [from_, to_), whose local time of day is the seconds since
  // day_start_, with the text of its date and of its offset.
  std::int64_t from_ = 0;
  std::int64_t to_ = 0;
  std::int64_t day_start_ = 0;
  std::string date_;
  std::string offset_;
};

}  // namespace devserver::text
