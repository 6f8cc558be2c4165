#pragma once

#include <string>
#include <string_view>

namespace devserver {

// Text from outside (an RCON body, a console line) as it may go into one log line: control
// characters become '?', and more than `limit` bytes are cut with "...".
std::string Printable(std::string_view text, std::size_t limit = 200);

}  // namespace devserver
