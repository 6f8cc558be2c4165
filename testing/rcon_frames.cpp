/*
 * Converts between RCON frames and their bytes on the wire. Encode writes one frame and checks
 * nothing, while Frames splits a whole stream and rejects it at the first packet that breaks the
 * format, so a body with a NUL or of more than 4086 bytes encodes but does not parse back.
 */
#include "testing/rcon_frames.h"

namespace fuzz {
namespace {

std::int32_t LittleEndian32(std::string_view bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  return static_cast<std::int32_t>(value);
}

void AppendLittleEndian32(std::string& out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

}  // namespace

std::string Encode(const Frame& frame) {
  std::string out;
  AppendLittleEndian32(out, static_cast<std::int32_t>(frame.body.size()) + kMinSize);
  AppendLittleEndian32(out, frame.id);
  AppendLittleEndian32(out, frame.type);
  out += frame.body;
  out.append(2, '\0');
  return out;
}

// An empty stream yields an empty list, not none. `why` is written only on failure.
std::optional<std::vector<Frame>> Frames(std::string_view stream, std::string& why) {
  std::vector<Frame> frames;
  while (!stream.empty()) {
    if (stream.size() < 4) {
      why = "a packet cut inside its size";
      return std::nullopt;
    }
    const std::int32_t size = LittleEndian32(stream);
    // Must precede the cast below, which would make a negative size huge.
    if (size < kMinSize || size > kMaxSize) {
      why = "a packet size of " + std::to_string(size);
      return std::nullopt;
    }
    const auto total = static_cast<std::size_t>(size) + 4;
    if (stream.size() < total) {
      why = "a packet cut short";
      return std::nullopt;
    }
    // Twelve bytes of size, id and type come before the body and two NULs after it: size 13 gives
    // a total of 17 and a body of 3.
    const std::string_view body = stream.substr(12, total - 14);
    if (stream[total - 2] != '\0' || stream[total - 1] != '\0' ||
        body.find('\0') != std::string_view::npos) {
      why = "a packet whose NULs are wrong";
      return std::nullopt;
    }
    frames.push_back(
        {LittleEndian32(stream.substr(4)), LittleEndian32(stream.substr(8)), std::string(body)});
    stream.remove_prefix(total);
  }
  return frames;
}

}  // namespace fuzz
