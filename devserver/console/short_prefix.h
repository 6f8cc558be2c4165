#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <spdlog/common.h>

namespace devserver::console {

// A log line as a terminal shows it, within 80 columns where the message allows: the local
// time of day, the level where it is not info, the message. "05:52:32 day 6 by forceweekday",
// "05:52:40 warning: unknown command "x"; ...". `ticks` is on the wall clock.
std::string ShortLine(std::int64_t ticks, spdlog::level::level_enum level,
                      std::string_view message);

}  // namespace devserver::console
