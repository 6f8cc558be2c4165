#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "devserver/text/wrapped_text.h"

#include <spdlog/common.h>

namespace devserver::console {

// A log line as a terminal shows it: the local time of day, the level where it is not info,
// the message. "05:52:32 day 6 by forceweekday", "05:52:40 warning: unknown command "x"; ...".
// A line wider than `width` goes on below, under the message, broken at spaces as FitLine
// breaks it. `ticks` is on the wall clock. Ends with '\n'.
std::string ShortLine(std::int64_t ticks, spdlog::level::level_enum level, std::string_view message,
                      std::size_t width = text::kColumns);

}  // namespace devserver::console
