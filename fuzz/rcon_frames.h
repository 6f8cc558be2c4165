#pragma once

#include <string>
#include <string_view>

// Whether a byte stream is a whole number of RCON packets as the wire format has them (size
// 10 to 4096, two NULs at the end, none in the body); written from the format, not the server.
namespace fuzz {

bool WellFramed(std::string_view stream, std::string& why);

}  // namespace fuzz
