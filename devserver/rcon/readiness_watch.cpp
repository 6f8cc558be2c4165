#include "devserver/rcon/readiness_watch.h"

#if defined(_WIN32)

#include <unordered_map>

namespace devserver::rcon {

// Each socket waited on by itself, and only while its connection expects data: the wait
// reports a socket that is readable, not one that has just become so.
struct ReadinessWatch::State {
  struct Entry {
    asio::ip::tcp::socket* socket;
    Readable readable;
    bool waiting = false;
  };
  std::unordered_map<Id, Entry> entries;
};

ReadinessWatch::ReadinessWatch(asio::io_context& /*io*/) : state_(std::make_unique<State>()) {}

ReadinessWatch::~ReadinessWatch() = default;

void ReadinessWatch::Watch(Id id, asio::ip::tcp::socket& socket, Readable readable) {
  state_->entries[id] = {&socket, std::move(readable)};
  Expect(id);
}

void ReadinessWatch::Expect(Id id) {
  const auto found = state_->entries.find(id);
  if (found == state_->entries.end() || found->second.waiting) return;
  found->second.waiting = true;
  found->second.socket->async_wait(asio::socket_base::wait_read,
                                   [state = state_.get(), id](std::error_code /*error*/) {
                                     const auto entry = state->entries.find(id);
                                     if (entry == state->entries.end()) return;
                                     entry->second.waiting = false;
                                     // An error shows in the read that follows, and the
                                     // next wait completes at once while an end is unread.
                                     // A copy: the connection may forget itself as it runs.
                                     const Readable tell = entry->second.readable;
                                     tell(false);
                                   });
}

void ReadinessWatch::Forget(Id id) { state_->entries.erase(id); }

void ReadinessWatch::Stop() { state_->entries.clear(); }

}  // namespace devserver::rcon

#else

#include <asio/posix/stream_descriptor.hpp>

#include <sys/epoll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <unordered_map>

namespace devserver::rcon {
namespace {

// Edges taken from the set at a time; a round takes them until the set has no more.
constexpr int kEdgesPerCall = 64;

int MakeSet() {
  const int set = epoll_create1(EPOLL_CLOEXEC);
  if (set < 0) throw std::system_error(errno, std::generic_category(), "epoll_create1");
  return set;
}

}  // namespace

struct ReadinessWatch::State {
  explicit State(asio::io_context& io) : set(io, MakeSet()) {}

  void Wait() {
    set.async_wait(asio::posix::stream_descriptor::wait_read, [this](std::error_code error) {
      if (error) return;  // the watch is going
      TakeEdges();
      Wait();
    });
  }

  // A connection told may forget itself or another: each is looked up as its turn comes.
  void TakeEdges() {
    std::array<epoll_event, kEdgesPerCall> edges{};
    int got = 0;
    do {
      got = epoll_wait(set.native_handle(), edges.data(), kEdgesPerCall, 0);
      for (int i = 0; i < got; ++i) {
        const epoll_event& edge = edges[static_cast<std::size_t>(i)];
        // Copied out first: epoll_event is packed, and its id is not aligned for a reference.
        const Id id = edge.data.u64;
        const auto entry = readable.find(id);
        if (entry == readable.end()) continue;
        const bool ended = (edge.events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0;
        // A copy: the connection may forget itself, and with it the function, as it runs.
        const Readable tell = entry->second;
        tell(ended);
      }
    } while (got == kEdgesPerCall || (got < 0 && errno == EINTR));
  }

  asio::posix::stream_descriptor set;
  std::unordered_map<Id, Readable> readable;
  std::unordered_map<Id, int> descriptors;
};

ReadinessWatch::ReadinessWatch(asio::io_context& io) : state_(std::make_unique<State>(io)) {
  state_->Wait();
}

ReadinessWatch::~ReadinessWatch() { Stop(); }

void ReadinessWatch::Stop() {
  std::error_code ignored;
  state_->set.close(ignored);
  state_->readable.clear();
  state_->descriptors.clear();
}

void ReadinessWatch::Watch(Id id, asio::ip::tcp::socket& socket, Readable readable) {
  epoll_event interest{};
  interest.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
  interest.data.u64 = id;
  const int descriptor = socket.native_handle();
  if (epoll_ctl(state_->set.native_handle(), EPOLL_CTL_ADD, descriptor, &interest) != 0) {
    throw std::system_error(errno, std::generic_category(), "epoll_ctl");
  }
  state_->readable[id] = std::move(readable);
  state_->descriptors[id] = descriptor;
}

// Edge-triggered: the next data after the read that emptied the socket is an edge by itself.
void ReadinessWatch::Expect(Id /*id*/) {}

void ReadinessWatch::Forget(Id id) {
  if (!state_->set.is_open()) return;
  const auto descriptor = state_->descriptors.find(id);
  if (descriptor == state_->descriptors.end()) return;
  epoll_ctl(state_->set.native_handle(), EPOLL_CTL_DEL, descriptor->second, nullptr);
  state_->descriptors.erase(descriptor);
  state_->readable.erase(id);
}

}  // namespace devserver::rcon

#endif
