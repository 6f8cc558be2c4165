/*
 * Runs a reader thread that sleeps in poll on standard input and on a wake pipe, so that other
 * threads can rouse it. ReadTerminal feeds a LineEditor and prints above its prompt the lines that
 * the sink diverts to Enqueue; ReadPipe gathers raw bytes, which DeliverLines cuts into lines.
 * Stop rouses the thread through the same pipe, so the pipe is closed only after the join.
 */
#include "devserver/console/console.h"

#if !defined(_WIN32)
#include "devserver/console/line_editor.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace devserver {
namespace {

constexpr const char* kPrompt = "horolane> ";
// A longer run without a line break is handed on in pieces of this size.
constexpr std::size_t kMaxLine = 64 * 1024;

}  // namespace

#if !defined(_WIN32)  // the Windows reader is in console_windows.cpp
Console::Console(ConsoleSink& sink, LineHandler on_line, std::function<void()> on_end)
    : sink_(sink), on_line_(std::move(on_line)), on_end_(std::move(on_end)) {
  // Non-blocking, because DrainWake reads until the pipe is empty and Wake must not hang on a full
  // one.
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category(), "console wake pipe");
  }
}

Console::~Console() {
  Stop();
  close(wake_[0]);
  close(wake_[1]);
}

void Console::Start() {
  const bool terminal = isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
  thread_ = std::thread([this, terminal] { terminal ? ReadTerminal() : ReadPipe(); });
}

void Console::Stop() {
  if (!thread_.joinable()) return;
  // Set before the wake-up, so that the roused thread sees it and leaves its loop. Because of the
  // join, on_line_ and on_end_ must not call Stop.
  stopping_ = true;
  Wake();
  thread_.join();
}

void Console::ReadPipe() {
  std::string pending;
  char buffer[4096];
  while (!stopping_) {
    const Ready ready = Wait(true);
    if (ready.wake) DrainWake();
    if (!ready.input || stopping_) continue;
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      DeliverLines(pending, true);
      on_end_();
      return;
    }
    pending.append(buffer, static_cast<std::size_t>(got));
    DeliverLines(pending, false);
  }
}
#endif

// With "a\r\nb" pending, "a" is handed on and "b" kept for the next read; at_end hands on "b" as
// well.
void Console::DeliverLines(std::string& pending, bool at_end) {
  std::size_t start = 0;
  for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = pending.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    on_line_(std::move(line));
  }
  pending.erase(0, start);
  if ((at_end && !pending.empty()) || pending.size() >= kMaxLine) on_line_(std::move(pending));
  if (at_end || pending.size() >= kMaxLine) pending.clear();
}

#if !defined(_WIN32)
void Console::ReadTerminal() {
  {
    LineEditor editor(kPrompt, on_line_);
    sink_.SetDivert([this](std::string line) { Enqueue(std::move(line)); });
    bool ended = false;
    while (!stopping_ && !ended) {
      const Ready ready = Wait(true);
      if (ready.wake) {
        // Drained before the lines are taken: a line queued in between leaves a fresh byte for the
        // next poll. In the other order its byte could be swallowed and the line would wait for a
        // later wake-up.
        DrainWake();
        editor.PrintAbove(TakePending());
      }
      if (ready.input && !stopping_) ended = !editor.ReadAvailable();
    }
    sink_.SetDivert({});
  }
  // The editor is destroyed by now, so lines diverted since the last PrintAbove are written
  // directly, ahead of on_end_.
  for (const std::string& line : TakePending()) std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  if (!stopping_) on_end_();
}

Console::Ready Console::Wait(bool watch_input) {
  pollfd fds[2] = {{wake_[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  const int count = poll(fds, watch_input ? 2 : 1, -1);
  // An interrupted poll reports nothing ready, and the callers' loops check stopping_ again.
  if (count <= 0) return {};
  // A hung-up or broken input reads as the end of input.
  const bool input = watch_input && (fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL));
  return {input, (fds[0].revents & POLLIN) != 0};
}

void Console::Wake() {
  const char byte = 1;
  // A full pipe already holds a wake-up; nothing is lost when this write fails.
  [[maybe_unused]] const ssize_t ignored = write(wake_[1], &byte, 1);
}

void Console::DrainWake() {
  char buffer[64];
  while (read(wake_[0], buffer, sizeof buffer) > 0) {
  }
}

void Console::Enqueue(std::string line) {
  {
    const std::lock_guard lock(pending_mutex_);
    pending_.push_back(std::move(line));
  }
  Wake();
}

std::vector<std::string> Console::TakePending() {
  const std::lock_guard lock(pending_mutex_);
  return std::exchange(pending_, {});
}
#endif

}  // namespace devserver
