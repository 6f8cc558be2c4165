#include "testing/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace devserver_test {

using namespace std::chrono_literals;

PseudoTerminal::PseudoTerminal() : fd_(posix_openpt(O_RDWR | O_NOCTTY)) {
  if (fd_ >= 0 && grantpt(fd_) == 0 && unlockpt(fd_) == 0) name_ = ptsname(fd_);
}

PseudoTerminal::~PseudoTerminal() {
  if (fd_ >= 0) close(fd_);
}

void PseudoTerminal::SetColumns(unsigned short columns) {
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  ioctl(fd_, TIOCSWINSZ, &size);
}

void PseudoTerminal::Read(std::chrono::milliseconds timeout) {
  pollfd ready{fd_, POLLIN, 0};
  char buffer[4096];
  const ssize_t got =
      poll(&ready, 1, static_cast<int>(timeout.count())) > 0 ? read(fd_, buffer, sizeof buffer) : 0;
  if (got > 0) {
    shown_.append(buffer, static_cast<std::size_t>(got));
  } else {
    // No side open (yet, or any more): the main side reads as hung up.
    std::this_thread::sleep_for(10ms);
  }
}

void PseudoTerminal::Type(const std::string& keys) {
  for (std::size_t at = 0; at < keys.size();) {
    const ssize_t put = write(fd_, keys.data() + at, std::min<std::size_t>(512, keys.size() - at));
    if (put > 0) at += static_cast<std::size_t>(put);
    Read(0ms);
  }
}

bool PseudoTerminal::WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (shown_.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
    Read(50ms);
  }
  return shown_.find(text) != std::string::npos;
}

}  // namespace devserver_test
