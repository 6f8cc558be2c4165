#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver_test {

using namespace std::chrono_literals;

// The real horolane-devserver as a child process, with its standard input and outputs on
// pipes. Every wait is bounded; the process is killed if a test leaves it running.
class ServerProcess {
 public:
  // Where the server's standard streams go instead of the pipes.
  struct Streams {
    std::vector<int> closed;  // of 0, 1 and 2: left closed in the server, as by `<&-`
    std::string input_file;   // standard input read from this file, such as /dev/zero
    std::string output_file;  // standard output written to this file
    std::string error_file;   // standard error written to this file, such as a terminal's
  };

  // `env` is added to the environment, which loses HOROLANE_RCON_PASSWORD and TZ first.
  // `launcher`, when given, is a program and its arguments that run the server, such as
  // prlimit with its limits.
  ServerProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                const std::vector<std::string>& launcher = {}, const Streams& streams = {});
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess();

  void Send(std::string_view text);
  void CloseInput();
  // The reading end of standard output closed, as a `| head -1` that has had its line.
  void CloseOutput();
  // While held, only WaitForLine reads standard output, so that a server that writes much
  // finds its output blocked, as with a reader that stopped reading.
  void HoldOutput(bool held) { output_held_ = held; }
  void Signal(int signal);
  pid_t Pid() const { return pid_; }

  struct Line {
    std::string text;
    std::vector<std::string> groups;  // the pattern's capture groups, from the first
  };

  // The first line of standard output after the last one matched that matches `pattern`
  // (ECMAScript regex, searched anywhere in the line); none when it has not come within
  // `timeout` or the output has ended.
  std::optional<Line> WaitForLine(const std::string& pattern,
                                  std::chrono::milliseconds timeout = 5s);
  // The exit status, or none when the process has not ended within `timeout`.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = 5s);

  std::string Output() const;
  const std::string& Errors() const { return errors_; }

 private:
  void Pump(std::chrono::milliseconds timeout, bool read_output = true);
  void SplitLines();

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int error_output_ = -1;
  bool output_held_ = false;
  std::optional<int> status_;
  std::string partial_;
  std::vector<std::string> lines_;
  std::size_t next_line_ = 0;
  std::string errors_;
};

}  // namespace devserver_test
