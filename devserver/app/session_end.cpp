/*
 * Holds the thread of a console control handler until the run has stopped. The constructor stores
 * the callback and then registers the handler; OnEvent calls the callback and sleeps until Done,
 * called directly or by the destructor, sets the flag. All of them share one process-wide state
 * under one mutex, so a second object would overwrite the first one's callback.
 */
#include "devserver/app/session_end.h"

#include <condition_variable>
#include <mutex>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace devserver::app {
namespace {

struct Installed {
  std::mutex mutex;
  std::condition_variable done_changed;
  std::function<void(const std::string&)> stop;  // empty: none installed
  bool stop_asked = false;
  bool done = false;
};

Installed& TheInstalled() {
  static Installed installed;
  return installed;
}

// The name of an event that ends the session, or null.
const char* SessionEnding(unsigned long event) {
#if defined(_WIN32)
  switch (event) {
    case CTRL_CLOSE_EVENT:
      return "console window closed";
    case CTRL_LOGOFF_EVENT:
      return "user logging off";
    case CTRL_SHUTDOWN_EVENT:
      return "system shutting down";
    default:
      return nullptr;
  }
#else
  (void)event;
  return nullptr;
#endif
}

#if defined(_WIN32)
BOOL WINAPI Handler(DWORD event) { return SessionEndStop::OnEvent(event) ? TRUE : FALSE; }
#endif

}  // namespace

SessionEndStop::SessionEndStop(std::function<void(const std::string& event)> stop) {
  Installed& installed = TheInstalled();
  {
    // Reset before the handler is registered, so that an event does not find `done` left set by an
    // earlier object.
    const std::lock_guard lock(installed.mutex);
    installed.stop = std::move(stop);
    installed.stop_asked = false;
    installed.done = false;
  }
#if defined(_WIN32)
  SetConsoleCtrlHandler(&Handler, TRUE);
#endif
}

SessionEndStop::~SessionEndStop() {
  // First, so that handler threads still waiting are let go.
  Done();
#if defined(_WIN32)
  SetConsoleCtrlHandler(&Handler, FALSE);
#endif
  Installed& installed = TheInstalled();
  const std::lock_guard lock(installed.mutex);
  installed.stop = nullptr;
}

void SessionEndStop::Done() {
  Installed& installed = TheInstalled();
  {
    const std::lock_guard lock(installed.mutex);
    installed.done = true;
  }
  installed.done_changed.notify_all();
}

bool SessionEndStop::OnEvent(unsigned long event) {
  const char* name = SessionEnding(event);
  if (name == nullptr) return false;
  Installed& installed = TheInstalled();
  std::unique_lock lock(installed.mutex);
  if (!installed.stop) return false;
  // A close followed by a logoff asks once; each handler's thread waits all the same.
  if (!installed.done && !installed.stop_asked) {
    installed.stop_asked = true;
    // Called with the mutex held: a callback that called Done itself would deadlock.
    installed.stop(name);
  }
  // The wait releases the mutex, which lets Done in; a Done that came earlier ends it at once.
  installed.done_changed.wait(lock, [&] { return installed.done; });
  return true;
}

}  // namespace devserver::app
