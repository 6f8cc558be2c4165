#pragma once

#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace devserver::thread {

// A thread that the system would not start (no memory for its stack, a limit on threads),
// named for the administrator: "cannot start the console's thread: Resource temporarily
// unavailable".
class ThreadStartFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A thread running `body`, or ThreadStartFailure naming `what` and the system's reason.
template <class Thread = std::thread, class Body>
Thread StartThread(const char* what, Body&& body) {
  try {
    return Thread(std::forward<Body>(body));
  } catch (const std::system_error& error) {
    throw ThreadStartFailure(std::string("cannot start ") + what + ": " + error.code().message());
  }
}

}  // namespace devserver::thread
