/*
 * Runs a small echo server on one thread to give loopback benchmarks a baseline. The constructor
 * opens the listening socket, the epoll set and a stop event before it starts the thread. Serve
 * accepts connections and keeps the unfinished bytes of each, which Echo extends, answers up to
 * the last whole packet and trims. The destructor signals the stop event and joins the thread
 * before it closes the descriptors that the thread uses.
 */
#include "bench/loopback_echo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

namespace bench {
namespace {

// The bytes of whole packets at the front of `buffer`: each a little-endian 32-bit size and
// that many bytes.
std::size_t WholePackets(const std::string& buffer) {
  // `at` never passes the end of the buffer, so the unsigned subtractions cannot wrap. With 30
  // bytes holding two packets of size 10, it goes 0, 14, 28 and stops there, as the 2 bytes left
  // cannot hold a size.
  std::size_t at = 0;
  while (buffer.size() - at >= 4) {
    std::uint32_t size = 0;
    std::memcpy(&size, buffer.data() + at, 4);
    if (buffer.size() - at - 4 < size) break;
    at += 4 + size;
  }
  return at;
}

// Reads until the socket has nothing more, then sends the whole packets back at once; false
// once the peer has gone.
bool Echo(int connection, std::string& pending) {
  char chunk[4096];
  for (;;) {
    const ssize_t got = recv(connection, chunk, sizeof chunk, 0);
    if (got == 0) return false;
    if (got < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return false;
    }
    pending.append(chunk, static_cast<std::size_t>(got));
    // A short read means the socket was drained, which saves the extra recv that would return
    // EAGAIN. A full chunk may have more behind it, and edge-triggered epoll would not report
    // those bytes again.
    if (static_cast<std::size_t>(got) < sizeof chunk) break;
  }
  const std::size_t whole = WholePackets(pending);
  if (whole == 0) return true;
  // The client waits for its answer before it sends again: the send never blocks for long.
  std::size_t sent = 0;
  while (sent < whole) {
    // MSG_NOSIGNAL turns a vanished peer into an error return; otherwise SIGPIPE could end the
    // whole benchmark.
    const ssize_t wrote = send(connection, pending.data() + sent, whole - sent, MSG_NOSIGNAL);
    if (wrote <= 0 && errno != EAGAIN) return false;
    if (wrote > 0) sent += static_cast<std::size_t>(wrote);
  }
  // The start of an unfinished packet stays in front, where the next read appends the rest.
  pending.erase(0, whole);
  return true;
}

}  // namespace

LoopbackEcho::LoopbackEcho() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  stop_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event listening{EPOLLIN, {.fd = listener_}};
  epoll_event stopping{EPOLLIN, {.fd = stop_}};
  // The address still has port 0 here, so the kernel picks a free one and getsockname writes it
  // back for port_.
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 128) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || epoll_ < 0 ||
      stop_ < 0 || epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &listening) != 0 ||
      epoll_ctl(epoll_, EPOLL_CTL_ADD, stop_, &stopping) != 0) {
    close(listener_);
    throw std::runtime_error("the echo server cannot listen");
  }
  port_ = ntohs(address.sin_port);
  // Started last, since Serve uses the descriptors set above without any lock.
  server_ = std::jthread([this] { Serve(); });
}

LoopbackEcho::~LoopbackEcho() {
  const std::uint64_t one = 1;
  // Makes stop_ readable, which wakes an epoll_wait that has no timeout.
  [[maybe_unused]] const ssize_t wrote = write(stop_, &one, sizeof one);
  server_.join();
  close(stop_);
  close(epoll_);
  close(listener_);
}

void LoopbackEcho::Serve() {
  std::map<int, std::string> connections;  // by descriptor, what came short of a whole packet
  epoll_event ready[64];
  for (;;) {
    const int count = epoll_wait(epoll_, ready, 64, -1);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) break;
    for (int i = 0; i < count; ++i) {
      const int fd = ready[i].data.fd;
      if (fd == stop_) {
        for (const auto& [connection, pending] : connections) close(connection);
        return;
      }
      if (fd == listener_) {
        // Takes every waiting connection until accept4 fails; the listener is non-blocking, so an
        // empty queue ends the loop instead of stalling the other clients.
        for (int connection; (connection = accept4(listener_, nullptr, nullptr,
                                                   SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
          epoll_event event{EPOLLIN | EPOLLRDHUP | EPOLLET, {.fd = connection}};
          epoll_ctl(epoll_, EPOLL_CTL_ADD, connection, &event);
          // Creates the empty pending buffer for this descriptor.
          connections[connection];
        }
        continue;
      }
      if (!Echo(fd, connections[fd])) {
        close(fd);
        // The entry must go with the descriptor: the kernel reuses numbers, and a new connection
        // would inherit the old one's leftover bytes.
        connections.erase(fd);
      }
    }
  }
}

}  // namespace bench
