#include "devserver/console/job_control.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace devserver::console {
namespace {

// Atomic rather than sig_atomic_t: the kernel hands a signal to any thread of the process, so
// the handler's write and the console thread's read are on two threads. Lock-free, and so safe
// in a handler.
std::atomic<bool> stop_noted{false};
std::atomic<bool> continue_noted{false};
std::atomic<int> wake{-1};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void Note(int signal) {
  const int saved = errno;
  (signal == SIGTSTP ? stop_noted : continue_noted).store(true);
  const char byte = 'j';
  [[maybe_unused]] const ssize_t ignored = write(wake.load(), &byte, 1);
  errno = saved;
}

void Install(int signal, struct sigaction* old) {
  struct sigaction action {};
  action.sa_handler = &Note;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, old);
}

}  // namespace

JobControl::JobControl(int wake_fd) {
  wake.store(wake_fd);
  Install(SIGTSTP, &old_stop_);
  Install(SIGCONT, &old_continue_);
}

JobControl::~JobControl() {
  sigaction(SIGTSTP, &old_stop_, nullptr);
  sigaction(SIGCONT, &old_continue_, nullptr);
}

bool JobControl::TakeStop() { return stop_noted.exchange(false); }

bool JobControl::TakeContinue() { return continue_noted.exchange(false); }

void JobControl::StopHere() {
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  // With the default action the process stops here, until `fg` or `bg` continues it.
  raise(SIGTSTP);
  Install(SIGTSTP, nullptr);
}

}  // namespace devserver::console
