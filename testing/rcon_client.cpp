/*
 * Talks to an RCON server over a blocking TCP socket. Outgoing packets are built whole by Packet
 * and written by SendRaw. Incoming bytes go through Fill into buffer_, from which Receive cuts one
 * packet at a time, so a partial packet survives a timeout and is completed by a later call. Once
 * the stream has ended or failed, ended_ stays set and no more is read, though packets already
 * buffered can still be received.
 */
#include "testing/rcon_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace devserver_test {
namespace {

// Lowest byte first: 10 becomes 0A 00 00 00, and -1 becomes four bytes of FF.
void PutLittleEndian(std::string& out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int byte = 0; byte < 4; ++byte)
    out.push_back(static_cast<char>((bits >> (8 * byte)) & 0xFF));
}

// Needs at least four bytes. The cast to unsigned char stops a byte of 0x80 or more from being
// sign-extended over the higher bits.
std::int32_t GetLittleEndian(std::string_view bytes) {
  std::uint32_t bits = 0;
  for (int byte = 0; byte < 4; ++byte) {
    bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[byte])) << (8 * byte);
  }
  return static_cast<std::int32_t>(bits);
}

}  // namespace

int ConnectFrom(int port, const std::string& source) {
  // Zeroed, so the source port is 0 and the system picks a free one. The storage type has room for
  // either family.
  sockaddr_storage from{};
  sockaddr_storage to{};
  socklen_t size = 0;
  const bool v6 = source.find(':') != std::string::npos;
  if (v6) {
    auto& from6 = reinterpret_cast<sockaddr_in6&>(from);
    auto& to6 = reinterpret_cast<sockaddr_in6&>(to);
    from6.sin6_family = to6.sin6_family = AF_INET6;
    to6.sin6_port = htons(static_cast<std::uint16_t>(port));
    to6.sin6_addr = in6addr_loopback;
    if (inet_pton(AF_INET6, source.c_str(), &from6.sin6_addr) != 1) return -1;
    size = sizeof(sockaddr_in6);
  } else {
    auto& from4 = reinterpret_cast<sockaddr_in&>(from);
    auto& to4 = reinterpret_cast<sockaddr_in&>(to);
    from4.sin_family = to4.sin_family = AF_INET;
    to4.sin_port = htons(static_cast<std::uint16_t>(port));
    to4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (inet_pton(AF_INET, source.c_str(), &from4.sin_addr) != 1) return -1;
    size = sizeof(sockaddr_in);
  }
  const int fd = socket(from.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Binding before connecting is what makes the server see `source` as the peer's address.
  if (bind(fd, reinterpret_cast<sockaddr*>(&from), size) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), size) != 0) {
    // Saved because close may change errno, which the RconClient constructor reads for its
    // message.
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

RconClient::RconClient(int port, const char* source) {
  socket_ = ConnectFrom(port, source);
  if (socket_ < 0) {
    // The destructor does not run after a throw here, so it never closes -1.
    throw std::runtime_error(std::string("connect from ") + source + ": " + std::strerror(errno));
  }
}

RconClient::~RconClient() { close(socket_); }

std::string RconClient::Packet(std::int32_t id, std::int32_t type, std::string_view body) {
  std::string packet;
  // The size leaves out its own four bytes: a body of 9 characters declares 19 and makes a packet
  // of 23 bytes. No upper limit is checked.
  PutLittleEndian(packet, static_cast<std::int32_t>(body.size()) + kMinSize);
  PutLittleEndian(packet, id);
  PutLittleEndian(packet, type);
  packet.append(body);
  packet.append(2, '\0');
  return packet;
}

void RconClient::SendRaw(std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed connection
    // an error instead of a SIGPIPE that would end the process.
    const ssize_t sent = send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;  // the server hung up; the test's reads tell
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

void RconClient::EndSending() { shutdown(socket_, SHUT_WR); }

void RconClient::Send(std::int32_t id, std::int32_t type, std::string_view body) {
  SendRaw(Packet(id, type, body));
}

bool RconClient::Fill(std::size_t bytes, std::chrono::steady_clock::time_point deadline) {
  while (buffer_.size() < bytes && !ended_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Checked only while bytes are lacking, so what is already buffered can be had even with a
    // timeout of 0.
    if (left <= 0ms) return false;
    pollfd fd{socket_, POLLIN, 0};
    // A timeout or an interrupted wait goes round again, and the deadline above decides.
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    // May bring more than was asked for; the surplus stays buffered for later packets.
    const ssize_t got = recv(socket_, chunk, sizeof chunk, 0);
    if (got <= 0) {
      ended_ = true;
      break;
    }
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }
  return buffer_.size() >= bytes;
}

std::optional<RconReply> RconClient::Receive(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The size and the rest share one deadline, and nothing is erased until the packet is whole.
  if (!Fill(4, deadline)) return std::nullopt;
  const std::int32_t size = GetLittleEndian(buffer_);
  // Checked before the size is used as a length, as a negative one would turn into a huge
  // std::size_t.
  if (size < kMinSize || size > kMaxSize)
    throw std::runtime_error("the server sent a bad packet size");
  if (!Fill(4 + static_cast<std::size_t>(size), deadline)) return std::nullopt;
  RconReply reply{GetLittleEndian(std::string_view(buffer_).substr(4)),
                  GetLittleEndian(std::string_view(buffer_).substr(8)),
                  buffer_.substr(12, static_cast<std::size_t>(size - kMinSize))};
  // A packet fills 4 + size bytes, so its last two are at size + 2 and size + 3: for size 10, an
  // empty body, at 12 and 13.
  if (buffer_[2 + static_cast<std::size_t>(size)] != '\0' ||
      buffer_[3 + static_cast<std::size_t>(size)] != '\0') {
    throw std::runtime_error("the server sent a packet without its two NULs");
  }
  buffer_.erase(0, 4 + static_cast<std::size_t>(size));
  return reply;
}

bool RconClient::ClosedByServer(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ended_) {
    // Asking for one byte more than is buffered forces a read, even when whole packets are
    // waiting.
    if (Fill(buffer_.size() + 1, deadline)) continue;
    // Fill failed with the stream still open, so the time ran out.
    if (!ended_) return false;
  }
  return true;
}

bool RconClient::Authenticate(std::string_view password, std::int32_t id) {
  Send(id, kAuth, password);
  // As a careful client: what comes before the verdict is skipped, and the verdict is told by
  // its type.
  for (;;) {
    const auto reply = Receive();
    if (!reply) return false;
    // The whole reply must match: another id, or a body that is not empty, is a failure.
    if (reply->type == kAuthResponse) return *reply == RconReply{id, kAuthResponse, ""};
  }
}

}  // namespace devserver_test
