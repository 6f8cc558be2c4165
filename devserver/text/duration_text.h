#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devserver::text {

// "90m", "36h", "14d", "1.5d", "2w", "1y" (365 days), terms of them from the largest unit down
// ("1y2w", "12h30m", "1d12h") or plain seconds ("3600", "2.5s") as wall-clock ticks. None for
// other text, for nothing at all and for more than a hundred years.
std::optional<std::int64_t> ParseDuration(std::string_view text);

// A length of time of `ticks` 100 ns (not negative), in the largest unit of which it holds one
// whole, to two decimals at most: "365 d", "1.5 h", "20 min", "0.25 s".
std::string FormatDuration(std::int64_t ticks);

// What ParseDuration reads, for a refusal: the units and an example of each form.
inline constexpr const char* kDurationForms =
    "a duration such as 90m, 36h, 14d, 2w, 1y or 12h30m (units y = 365 days, w = 7 days, d, h, "
    "m, s, largest first; a bare number is seconds), up to 100 years";

}  // namespace devserver::text
