#pragma once

#include <string>
#include <string_view>

namespace devserver::text {

// Text from outside (an RCON body, a console line) as it may go into one log line: bytes that
// are not UTF-8 become U+FFFD, control characters '?', and more than `limit` bytes are cut
// with "..." (before a character that would not fit whole).
std::string Printable(std::string_view text, std::size_t limit = 200);

}  // namespace devserver::text
