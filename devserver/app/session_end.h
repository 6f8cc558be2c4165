#pragma once

#include <functional>
#include <string>

namespace devserver::app {

// The end of the console's session on Windows: its window closed, the user logging off, the
// machine shutting down. The run then stops as SIGHUP stops it on Linux, the plugin unloaded
// and the summary and outputs whole. Windows ends the process as soon as the handler returns
// (and a few seconds after the event at the latest), so the handler waits until the stop is
// done. Elsewhere nothing is installed: Linux has its signal.
class SessionEndStop {
 public:
  // From now on such an event calls `stop` with its name ("console window closed") on the
  // handler's thread, where `stop` must hand the stop on and return, and the handler waits for
  // Done. One at a time.
  explicit SessionEndStop(std::function<void(const std::string& event)> stop);
  SessionEndStop(const SessionEndStop&) = delete;
  SessionEndStop& operator=(const SessionEndStop&) = delete;
  // As Done; an event from now on is left to the system.
  ~SessionEndStop();

  // The stop is whole: a handler that waits returns, and a later event returns at once.
  void Done();

  // The handler itself (Windows' console control event in `event`): true when the event ends
  // the session, after the stop is done; false for the others (Ctrl-C reaches the signal
  // handlers) and when nothing is installed.
  static bool OnEvent(unsigned long event);
};

}  // namespace devserver::app
