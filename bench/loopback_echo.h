#pragma once

#include <atomic>
#include <thread>
#include <vector>

// A server on 127.0.0.1 that sends back every byte it receives, one thread per connection:
// the floor under any request and reply over loopback.
namespace bench {

class LoopbackEcho {
 public:
  LoopbackEcho();
  LoopbackEcho(const LoopbackEcho&) = delete;
  LoopbackEcho& operator=(const LoopbackEcho&) = delete;
  ~LoopbackEcho();

  int Port() const { return port_; }

 private:
  void Accept();

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::vector<std::jthread> connections_;
  std::jthread acceptor_;
};

}  // namespace bench
