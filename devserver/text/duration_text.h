#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace devserver {

// "90m", "36h", "14d", "1.5d" or plain seconds ("3600", "2.5s") as wall-clock ticks. None for other
// text, for nothing at all and for more than a hundred years.
std::optional<std::int64_t> ParseDuration(std::string_view text);

}  // namespace devserver
