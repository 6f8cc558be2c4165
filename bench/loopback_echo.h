#pragma once

#include <thread>

// A server on 127.0.0.1 that sends back every whole RCON packet it receives, on one thread
// waiting on epoll, edge-triggered, as the development server's I/O thread serves every client:
// the floor under any request and reply over loopback with the same framing. The packets of a
// read go back in one send.
namespace bench {

class LoopbackEcho {
 public:
  LoopbackEcho();
  LoopbackEcho(const LoopbackEcho&) = delete;
  LoopbackEcho& operator=(const LoopbackEcho&) = delete;
  ~LoopbackEcho();

  int Port() const { return port_; }

 private:
  void Serve();

  int listener_ = -1;
  int epoll_ = -1;
  int stop_ = -1;  // an eventfd
  int port_ = 0;
  std::jthread server_;
};

}  // namespace bench
