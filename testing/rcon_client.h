#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devserver_test {

using namespace std::chrono_literals;

// A TCP connection from the loopback address `source` (IPv4, or IPv6 when it holds a colon) to
// `port` on the loopback address of the same family; -1 with errno set when it fails.
int ConnectFrom(int port, const std::string& source);

struct RconReply {
  std::int32_t id = 0;
  std::int32_t type = 0;
  std::string body;

  bool operator==(const RconReply&) const = default;
};

// A Source RCON client on plain POSIX sockets, written from the wire format alone so that it
// shares no code with the server it tests. Every read is bounded.
class RconClient {
 public:
  static constexpr std::int32_t kResponseValue = 0;
  static constexpr std::int32_t kExecCommand = 2;
  static constexpr std::int32_t kAuthResponse = 2;
  static constexpr std::int32_t kAuth = 3;
  // The sizes a packet may declare: id, type and two NULs, up to the largest packet.
  static constexpr std::int32_t kMinSize = 10;
  static constexpr std::int32_t kMaxSize = 4096;

  // From `source`, a loopback address other than 127.0.0.1 for a peer that is not the
  // administrator; "::1" for IPv6.
  explicit RconClient(int port, const char* source = "127.0.0.1");
  RconClient(const RconClient&) = delete;
  RconClient& operator=(const RconClient&) = delete;
  ~RconClient();

  void SendRaw(std::string_view bytes);
  void Send(std::int32_t id, std::int32_t type, std::string_view body);
  static std::string Packet(std::int32_t id, std::int32_t type, std::string_view body);
  // Ends the client's stream (a half-close): the server reads its end after what was sent.
  void EndSending();

  // The next packet; none when the connection ended or nothing came within `timeout`.
  std::optional<RconReply> Receive(std::chrono::milliseconds timeout = 3s);
  // True when the server closes the connection within `timeout`; what it sent before is
  // read and dropped.
  bool ClosedByServer(std::chrono::milliseconds timeout = 3s);
  // Sends the auth packet and reads up to the AUTH_RESPONSE that answers it: true for a
  // success.
  bool Authenticate(std::string_view password, std::int32_t id = 1);

 private:
  // Reads until `bytes` are buffered; false on end of connection or timeout.
  bool Fill(std::size_t bytes, std::chrono::steady_clock::time_point deadline);

  int socket_ = -1;
  std::string buffer_;
  bool ended_ = false;
};

}  // namespace devserver_test
