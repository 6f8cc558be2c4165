#include "testing/hostile_peers.h"

#include "testing/rcon_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

namespace devserver_test {
namespace {

// The first bytes of a packet that announces the largest size: at a byte a second it would
// take over an hour to arrive.
constexpr std::string_view kEndlessPacket("\x00\x10\x00\x00", 4);

int Connect(int port, const std::string& source) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string HostileAddress(int n) { return "127.0.0." + std::to_string(2 + n); }

SlotHolders::SlotHolders(int port, int idle, int slow, int addresses) : port_(port) {
  for (int i = 0; i < idle + slow; ++i) {
    held_.push_back({HostileAddress(i % addresses), i >= idle});
  }
  for (Held& held : held_) Reopen(held);
  thread_ = std::thread([this] { Run(); });
}

SlotHolders::~SlotHolders() {
  stopping_ = true;
  thread_.join();
  for (Held& held : held_) {
    if (held.socket >= 0) close(held.socket);
  }
}

void SlotHolders::Run() {
  auto next_byte = std::chrono::steady_clock::now() + 1s;
  while (!stopping_) {
    DropClosed();
    for (Held& held : held_) {
      if (held.socket < 0) Reopen(held);
    }
    if (std::chrono::steady_clock::now() < next_byte) continue;
    next_byte += 1s;
    for (Held& held : held_) {
      if (!held.slow || held.socket < 0) continue;
      const char byte = held.sent < kEndlessPacket.size() ? kEndlessPacket[held.sent] : 'x';
      if (send(held.socket, &byte, 1, MSG_NOSIGNAL) == 1) ++held.sent;
    }
  }
}

void SlotHolders::Reopen(Held& held) {
  held.socket = Connect(port_, held.source);
  held.sent = 0;
}

// Waits up to 50 ms for the server to close any of them.
void SlotHolders::DropClosed() {
  std::vector<pollfd> fds;
  for (const Held& held : held_) fds.push_back({held.socket, POLLIN, 0});
  if (poll(fds.data(), fds.size(), 50) <= 0) return;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    char chunk[256];
    if (recv(held_[i].socket, chunk, sizeof chunk, MSG_DONTWAIT) > 0) continue;
    close(held_[i].socket);
    held_[i].socket = -1;
    ++closed_;
  }
}

std::ostream& operator<<(std::ostream& out, AuthOutcome outcome) {
  switch (outcome) {
    case AuthOutcome::kAccepted:
      return out << "accepted";
    case AuthOutcome::kWrongPassword:
      return out << "wrong password";
    case AuthOutcome::kClosedUnanswered:
      return out << "closed unanswered";
  }
  return out << "?";
}

AuthOutcome TryPassword(int port, const std::string& source, std::string_view password,
                        std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  RconClient client(port, source.c_str());
  client.Send(1, RconClient::kAuth, password);
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    const std::optional<RconReply> reply = client.Receive(std::max(left, 0ms));
    if (!reply) return AuthOutcome::kClosedUnanswered;
    if (reply->type != RconClient::kAuthResponse) continue;
    return reply->id == 1 ? AuthOutcome::kAccepted : AuthOutcome::kWrongPassword;
  }
}

}  // namespace devserver_test
