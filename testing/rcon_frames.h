#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// RCON packets as the wire format has them (size 10 to 4096, two NULs at the end, none in the
// body), written from the format and not from the server.
namespace fuzz {

// The sizes a packet may declare: id, type and two NULs, up to the largest packet.
inline constexpr std::int32_t kMinSize = 10;
inline constexpr std::int32_t kMaxSize = 4096;

struct Frame {
  std::int32_t id = 0;
  std::int32_t type = 0;
  std::string body;

  bool operator==(const Frame&) const = default;
};

std::string Encode(const Frame& frame);

// The packets of a stream that is a whole number of them; none, with `why` said, otherwise.
std::optional<std::vector<Frame>> Frames(std::string_view stream, std::string& why);

}  // namespace fuzz
