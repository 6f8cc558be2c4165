/*
 * Checks a byte stream packet by packet, dropping each from the front once it passes and naming
 * the first fault in `why`.
 */
#include "fuzz/rcon_frames.h"

#include <cstdint>

namespace fuzz {
namespace {

std::int64_t LittleEndian32(std::string_view bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  // Going through a signed 32-bit value makes four 0xFF bytes -1, which the range check then
  // refuses.
  return static_cast<std::int32_t>(value);
}

}  // namespace

bool WellFramed(std::string_view stream, std::string& why) {
  while (!stream.empty()) {
    if (stream.size() < 4) {
      why = "a packet cut inside its size";
      return false;
    }
    const std::int64_t size = LittleEndian32(stream);
    if (size < 10 || size > 4096) {
      why = "a packet size of " + std::to_string(size);
      return false;
    }
    const auto total = static_cast<std::size_t>(size) + 4;
    if (stream.size() < total) {
      why = "a packet cut short";
      return false;
    }
    // The size leaves out its own four bytes: size 10 makes 14 in all and an empty body. The lower
    // bound on size keeps this subtraction from wrapping.
    const std::string_view body = stream.substr(12, total - 14);
    if (stream[total - 2] != '\0' || stream[total - 1] != '\0' ||
        body.find('\0') != std::string_view::npos) {
      why = "a packet whose NULs are wrong";
      return false;
    }
    stream.remove_prefix(total);
  }
  return true;
}

}  // namespace fuzz
