#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The Source RCON wire format: a little-endian int32 size, then int32 id, int32 type, the
// body and its NUL, and an empty string's NUL. The size counts everything after itself.
namespace devserver::rcon {

inline constexpr std::int32_t kResponseValue = 0;  // SERVERDATA_RESPONSE_VALUE
inline constexpr std::int32_t kExecCommand = 2;    // SERVERDATA_EXECCOMMAND
inline constexpr std::int32_t kAuthResponse = 2;   // SERVERDATA_AUTH_RESPONSE
inline constexpr std::int32_t kAuth = 3;           // SERVERDATA_AUTH
inline constexpr std::int32_t kAuthFailedId = -1;

inline constexpr std::int32_t kMinSize = 10;    // id, type and the two NULs
inline constexpr std::int32_t kMaxSize = 4096;  // the largest size a packet may declare
inline constexpr std::size_t kMaxBody = kMaxSize - kMinSize;

struct Packet {
  std::int32_t id = 0;
  std::int32_t type = 0;
  std::string body;

  bool operator==(const Packet&) const = default;
};

// The bytes of `packet`; a body longer than kMaxBody or holding a NUL is a caller's error
// (std::invalid_argument).
std::string Encode(const Packet& packet);

struct Decoded {
  enum class Status { kPacket, kNeedMore, kMalformed };
  Status status = Status::kNeedMore;
  Packet packet;             // with kPacket
  std::size_t consumed = 0;  // bytes of the input that made the packet
  std::string reason;        // with kMalformed: what was wrong, for the log
};

// The first packet at the start of `bytes`, or what keeps it from being one.
Decoded Decode(std::string_view bytes);

// The one packet that answers an auth packet: the AUTH_RESPONSE with the request's id, or
// with -1 for a wrong password.
//
// Source servers are documented to send an empty RESPONSE_VALUE first. Clients in wide use
// mishandle that pair in three ways: one decodes a single packet per read and never sees the
// second, one reads each packet through a fresh buffered reader and loses the second when both
// arrive together, and one takes the first packet carrying its id as the verdict, so that a
// wrong password logs in. Sent apart, or after a pause, the pair still fails some of them, and
// a stray packet then answers the next command. The verdict alone is what Minecraft servers
// send, and each of those clients reads it right; a careful client looks for the AUTH_RESPONSE
// by its type, skipping what comes before it, and so loses nothing.
Packet AuthAnswer(std::int32_t request_id, bool accepted);

}  // namespace devserver::rcon
