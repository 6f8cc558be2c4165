#pragma once

#include <stdexcept>
#include <string>

namespace devserver::app {

// The program's exit statuses. --check's verdict on a configuration is its own: 0 when the
// plugin loads from it, 1 when not; everything else that is not 0 is the program failing.
enum ExitStatus : int {
  kDone = 0,
  // --check: the plugin would not load (or, with --strict, a warning). A server or a simulation
  // whose run failed: it could not start, its plugin did not load in a simulation, an output
  // that failed during the run. --version: the plugin's version could not be read from its file.
  kRunFailed = 1,
  // An option refused before anything ran.
  kBadOption = 2,
  // The program could not do its own work: --check or --version could not be carried out (no
  // usable folder for its scratch files), standard output could not be written.
  kCannotWork = 3,
};

// How every failure of the program leaves it: thrown from where it is found, caught in main
// alone, which tells `what()` in one line on standard error (LeaveWith) and exits with
// `status`. What the program had already printed stays printed: standard output is written
// unbuffered (standard_output.h). A server's run that fails once its log is up has told the
// reason there already, as the log's error line (`logged`), and it is not told twice.
class Failure : public std::runtime_error {
 public:
  Failure(ExitStatus status, const std::string& message, bool logged = false)
      : std::runtime_error(message), status_(status), logged_(logged) {}

  ExitStatus Status() const { return status_; }
  bool Logged() const { return logged_; }

 private:
  ExitStatus status_;
  bool logged_;
};

// Tells `failure` on standard error, unless the log has, and gives the status to exit with: a
// refused option's reason as it stands, followed by a pointer to --help; any other reason after
// the program's name.
int LeaveWith(const Failure& failure);

}  // namespace devserver::app
