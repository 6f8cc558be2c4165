/*
 * Encode and Decode turn a Packet into bytes and back, and both refuse a NUL inside the body.
 * Decode keeps no state: it looks only at the front of its input, so a stream is read by dropping
 * `consumed` bytes and calling again.
 */
#include "devserver/rcon/packet.h"

#include <fmt/format.h>

#include <stdexcept>

namespace devserver::rcon {
namespace {

void PutInt32(std::string& out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  // Shifting fixes the byte order whatever the host's: 10 goes out as 0A 00 00 00.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(bits >> shift));
}

std::int32_t GetInt32(std::string_view bytes, std::size_t at) {
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) {
    bits = (bits << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return static_cast<std::int32_t>(bits);
}

Decoded Malformed(std::string reason) {
  return {Decoded::Status::kMalformed, {}, 0, std::move(reason)};
}

}  // namespace

std::string Encode(const Packet& packet) {
  if (packet.body.size() > kMaxBody || packet.body.find('\0') != std::string::npos) {
    throw std::invalid_argument("RCON body too long or holding a NUL");
  }
  std::string out;
  out.reserve(4 + kMinSize + packet.body.size());
  PutInt32(out, static_cast<std::int32_t>(kMinSize + packet.body.size()));
  PutInt32(out, packet.id);
  PutInt32(out, packet.type);
  out += packet.body;
  out.push_back('\0');
  out.push_back('\0');
  return out;
}

Decoded Decode(std::string_view bytes) {
  if (bytes.size() < 4) return {};
  const std::int32_t size = GetInt32(bytes, 0);
  // Judged on the first four bytes alone, so a bad size is refused without waiting for the rest,
  // and a negative one never reaches the unsigned cast below.
  if (size < kMinSize || size > kMaxSize) {
    return Malformed(fmt::format("packet size {} outside {}..{}", size, kMinSize, kMaxSize));
  }
  const std::size_t total = 4 + static_cast<std::size_t>(size);
  if (bytes.size() < total) return {};
  // The body follows 12 bytes of size, id and type; the minimum size of 10 gives a total of 14 and
  // an empty body, so the subtraction cannot wrap.
  const std::string_view body = bytes.substr(12, total - 14);
  if (bytes[total - 2] != '\0' || bytes[total - 1] != '\0') {
    return Malformed("packet not ended by two NULs");
  }
  if (body.find('\0') != std::string_view::npos) return Malformed("NUL inside the packet body");
  return {Decoded::Status::kPacket,
          {GetInt32(bytes, 4), GetInt32(bytes, 8), std::string(body)},
          total,
          ""};
}

Packet AuthAnswer(std::int32_t request_id, bool accepted) {
  return {accepted ? request_id : kAuthFailedId, kAuthResponse, ""};
}

}  // namespace devserver::rcon
