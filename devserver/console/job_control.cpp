#include "devserver/console/job_control.h"

#include <unistd.h>

#include <cerrno>

namespace devserver::console {
namespace {

volatile sig_atomic_t stop_noted = 0;
volatile sig_atomic_t continue_noted = 0;
int wake = -1;

void Note(int signal) {
  const int saved = errno;
  (signal == SIGTSTP ? stop_noted : continue_noted) = 1;
  const char byte = 'j';
  [[maybe_unused]] const ssize_t ignored = write(wake, &byte, 1);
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
  wake = wake_fd;
  Install(SIGTSTP, &old_stop_);
  Install(SIGCONT, &old_continue_);
}

JobControl::~JobControl() {
  sigaction(SIGTSTP, &old_stop_, nullptr);
  sigaction(SIGCONT, &old_continue_, nullptr);
}

bool JobControl::TakeStop() {
  if (stop_noted == 0) return false;
  stop_noted = 0;
  return true;
}

bool JobControl::TakeContinue() {
  if (continue_noted == 0) return false;
  continue_noted = 0;
  return true;
}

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
