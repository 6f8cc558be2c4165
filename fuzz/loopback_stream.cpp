/*
 * Runs one exchange over a non-blocking loopback socket, with poll as the place where it waits.
 * Connect starts the connection, and SendAndDrain sends and reads as the socket allows until the
 * peer closes or the deadline passes.
 */
#include "fuzz/loopback_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace fuzz {
namespace {

int Connect(int port) {
  const int connection = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Interrupted (by libFuzzer's timer, say), the connection still goes on being made.
  if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
      errno != EINPROGRESS && errno != EINTR) {
    std::abort();
  }
  return connection;
}

}  // namespace

Exchange SendAndDrain(int port, std::string_view bytes, std::chrono::milliseconds deadline) {
  const int connection = Connect(port);
  const auto until = std::chrono::steady_clock::now() + deadline;
  Exchange exchange;
  bool sending = true;
  if (bytes.empty()) {
    shutdown(connection, SHUT_WR);
    sending = false;
  }
  while (!exchange.closed_by_peer) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // POLLOUT is asked for only while bytes remain; a socket with room to write would otherwise
    // wake poll at once on every round.
    pollfd ready{connection, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
    // A timeout or a signal leads back to the top, where the time left is worked out again.
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    if (sending && (ready.revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE,
      // which would end the process.
      const ssize_t sent = send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent > 0) bytes.remove_prefix(static_cast<std::size_t>(sent));
      // The peer may close before it has read everything; what it sent back still counts.
      if (bytes.empty() || (sent < 0 && errno != EAGAIN && errno != EINTR)) {
        shutdown(connection, SHUT_WR);
        sending = false;
      }
    }
    if ((ready.revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
      char chunk[4096];
      const ssize_t got = recv(connection, chunk, sizeof chunk, 0);
      if (got > 0) {
        exchange.received.append(chunk, static_cast<std::size_t>(got));
      } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        // A reset counts as a close too, not just an orderly end of the stream.
        exchange.closed_by_peer = true;
      }
    }
  }
  close(connection);
  return exchange;
}

}  // namespace fuzz
