#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <cstdint>
#include <functional>
#include <memory>

namespace devserver::rcon {

// Tells each RCON connection when its socket has data to read, on the I/O thread.
//
// On Linux the sockets sit in an epoll set of their own, edge-triggered and registered once,
// and that set's one descriptor is what the I/O thread's reactor waits on: a round of edges
// costs one re-arming of that descriptor, not one for every connection's every wait, as an
// asynchronous wait on each socket would. Elsewhere each socket is waited on by itself.
class ReadinessWatch {
 public:
  using Id = std::uint64_t;

  // Throws std::system_error when the set cannot be made.
  explicit ReadinessWatch(asio::io_context& io);
  ReadinessWatch(const ReadinessWatch&) = delete;
  ReadinessWatch& operator=(const ReadinessWatch&) = delete;
  ~ReadinessWatch();

  // From now on `readable` runs on the I/O thread when data, the end of the stream or an error
  // comes to `socket` after Expect, and at once when some is there already. Its argument is
  // true once the peer has ended its stream or the socket has failed: a read that returns
  // data then leaves the end still to be read, and no further edge will tell of it. `socket`
  // must stay valid until Forget, which also lets go of `readable` and what it holds.
  using Readable = std::function<void(bool ended)>;
  void Watch(Id id, asio::ip::tcp::socket& socket, Readable readable);
  // The connection has read its socket empty and wants to hear of what comes next.
  void Expect(Id id);
  // Before the socket closes; nothing more is told of it, not even what a round under way
  // found.
  void Forget(Id id);
  // Tells nothing more, and lets the I/O thread's work run out.
  void Stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace devserver::rcon
