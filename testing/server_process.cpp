#include "testing/server_process.h"

#include "testing/child_spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <regex>
#include <stdexcept>

namespace devserver_test {
namespace {

// Close-on-exec keeps the parent's ends out of the child. With a stray copy of its own input's
// writing end, the child would not see end of file after CloseInput.
void MakePipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::strerror(errno));
}

}  // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env,
                             const std::vector<std::string>& launcher, const Streams& streams) {
  // A server that has ended makes Send fail rather than end the test program.
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  MakePipe(in);
  MakePipe(out);
  MakePipe(err);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Indexed by the descriptor that each end becomes in the child.
  const int pipes[3] = {in[0], out[1], err[1]};
  for (int fd = 0; fd <= 2; ++fd) {
    // Being closed takes precedence over a file given for the same stream.
    if (std::find(streams.closed.begin(), streams.closed.end(), fd) != streams.closed.end()) {
      posix_spawn_file_actions_addclose(&actions, fd);
    } else if (fd == STDIN_FILENO && !streams.input_file.empty()) {
      posix_spawn_file_actions_addopen(&actions, fd, streams.input_file.c_str(), O_RDONLY, 0);
    } else if (fd == STDOUT_FILENO && !streams.output_file.empty()) {
      posix_spawn_file_actions_addopen(&actions, fd, streams.output_file.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
    } else if (fd == STDERR_FILENO && !streams.error_file.empty()) {
      posix_spawn_file_actions_addopen(&actions, fd, streams.error_file.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
    } else {
      posix_spawn_file_actions_adddup2(&actions, pipes[fd], fd);
    }
  }
  const int failed = SpawnDevServer(pid_, args, ChildEnvironment(env), actions, launcher);
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copies by now. If the parent kept a writing end open, read would not
  // return 0 and Pump could not tell that the output has ended.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  input_ = in[1];
  output_ = out[0];
  error_output_ = err[0];
  if (failed != 0) throw std::runtime_error(std::strerror(failed));
}

ServerProcess::~ServerProcess() {
  // Once status_ is set the child has been reaped and its pid may belong to another process, so it
  // is signalled here only before that. The waitpid leaves no zombie behind.
  if (!status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {input_, output_, error_output_}) {
    if (fd >= 0) close(fd);
  }
}

void ServerProcess::Send(std::string_view text) {
  // A pipe may take only part of the text, so the rest goes round again.
  while (!text.empty()) {
    const ssize_t sent = write(input_, text.data(), text.size());
    if (sent <= 0) throw std::runtime_error("the server's input is closed");
    text.remove_prefix(static_cast<std::size_t>(sent));
  }
}

void ServerProcess::CloseInput() {
  close(input_);
  input_ = -1;
}

void ServerProcess::CloseOutput() {
  close(output_);
  output_ = -1;
}

void ServerProcess::Signal(int signal) { kill(pid_, signal); }

void ServerProcess::Pump(std::chrono::milliseconds timeout, bool read_output) {
  // poll passes over a negative descriptor.
  pollfd fds[2] = {{read_output ? output_ : -1, POLLIN, 0}, {error_output_, POLLIN, 0}};
  if (poll(fds, 2, static_cast<int>(timeout.count())) <= 0) return;
  char buffer[4096];
  if (fds[0].revents != 0) {
    const ssize_t got = read(output_, buffer, sizeof buffer);
    if (got > 0) partial_.append(buffer, static_cast<std::size_t>(got));
    if (got == 0) {
      close(output_);
      output_ = -1;
    }
    SplitLines();
  }
  if (fds[1].revents != 0) {
    const ssize_t got = read(error_output_, buffer, sizeof buffer);
    if (got > 0) errors_.append(buffer, static_cast<std::size_t>(got));
#if defined(HOROLANE_TESTED_ON_WINE)
    // A Windows program's line ends, which its output lines lose as they are split.
    for (std::size_t at; (at = errors_.find("\r\n")) != std::string::npos;) errors_.erase(at, 1);
#endif
    if (got == 0) {
      close(error_output_);
      error_output_ = -1;
    }
  }
}

// With "ab\r\ncd" buffered, "ab" is stored and "cd" stays until its newline comes.
void ServerProcess::SplitLines() {
  std::size_t start = 0;
  for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = partial_.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(std::move(line));
  }
  partial_.erase(0, start);
}

std::optional<ServerProcess::Line> ServerProcess::WaitForLine(const std::string& pattern,
                                                              std::chrono::milliseconds timeout) {
  const std::regex expression(pattern);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // The cursor also moves past lines that do not match, so a later call cannot find them. Tests
    // must wait for lines in the order they are printed.
    for (; next_line_ < lines_.size(); ++next_line_) {
      const std::string& text = lines_[next_line_];
      std::smatch match;
      if (!std::regex_search(text, match, expression)) continue;
      Line line{text, {}};
      for (std::size_t i = 1; i < match.size(); ++i) line.groups.push_back(match[i].str());
      ++next_line_;
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left <= 0ms || output_ < 0) return std::nullopt;
    Pump(std::min(left, std::chrono::milliseconds(100)));
  }
}

std::optional<int> ServerProcess::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!status_) {
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
      // As in a shell, a death by signal is 128 plus its number: SIGTERM, 15, gives 143.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    // Reading while waiting keeps the child from blocking on a full pipe and so not ending.
    Pump(20ms, !output_held_);
  }
  // Whatever it wrote before it ended.
  while (output_ >= 0 || error_output_ >= 0) Pump(100ms);
  return status_;
}

std::string ServerProcess::Output() const {
  std::string all;
  for (const std::string& line : lines_) all += line + "\n";
  return all + partial_;
}

}  // namespace devserver_test
