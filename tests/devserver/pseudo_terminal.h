#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace devserver_test {

using namespace std::chrono_literals;

// The main side of a pseudo-terminal, which the server opens by its name for its output.
class PseudoTerminal {
 public:
  PseudoTerminal() : fd_(posix_openpt(O_RDWR | O_NOCTTY)) {
    if (fd_ >= 0 && grantpt(fd_) == 0 && unlockpt(fd_) == 0) name_ = ptsname(fd_);
  }
  ~PseudoTerminal() {
    if (fd_ >= 0) close(fd_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& Name() const { return name_; }
  // Every byte the terminal was given, as it came.
  const std::string& Shown() const { return shown_; }
  // What comes within `timeout`, kept in Shown: read on, so that the server never waits for it.
  void Read(std::chrono::milliseconds timeout) {
    pollfd ready{fd_, POLLIN, 0};
    char buffer[4096];
    const ssize_t got = poll(&ready, 1, static_cast<int>(timeout.count())) > 0
                            ? read(fd_, buffer, sizeof buffer)
                            : 0;
    if (got > 0) {
      shown_.append(buffer, static_cast<std::size_t>(got));
    } else {
      // No side open (yet, or any more): the main side reads as hung up.
      std::this_thread::sleep_for(10ms);
    }
  }

 private:
  int fd_;
  std::string name_;
  std::string shown_;
};

}  // namespace devserver_test
