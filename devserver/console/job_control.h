#pragma once

#include <signal.h>

namespace devserver::console {

// Ctrl-Z and `fg` while the line editor owns the terminal. The terminal is in the editor's raw
// mode then: stopped as it is, the shell gets it back so, and after `fg` the editor believes
// it still holds a mode that the shell has changed, so that the first line is not edited
// (`day.set 1^[[D4` runs as `day.set 41`). The signals are only noted here, with a byte on
// the console's wake pipe; the console's thread does the rest, where readline may be called.
// One at a time; installed for its lifetime.
class JobControl {
 public:
  explicit JobControl(int wake_fd);
  JobControl(const JobControl&) = delete;
  JobControl& operator=(const JobControl&) = delete;
  ~JobControl();

  // Whether Ctrl-Z (SIGTSTP) came since the last call.
  bool TakeStop();
  // Whether the process was continued (SIGCONT) since the last call.
  bool TakeContinue();
  // Stops the process as Ctrl-Z would have; returns once it is continued.
  void StopHere();

 private:
  struct sigaction old_stop_ {};
  struct sigaction old_continue_ {};
};

}  // namespace devserver::console
