#include "devserver/console/reader.h"
#include "devserver/thread/thread_start.h"

#if !defined(_WIN32)
#include "devserver/console/job_control.h"
#include "devserver/console/line_editor.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>

namespace devserver::console {
namespace {

constexpr const char* kPrompt = "horolane> ";
constexpr std::chrono::seconds kStopWait(1);

}  // namespace

#if !defined(_WIN32)  // the Windows reader is in console_windows.cpp
Reader::Reader(Sink& sink, LineHandOff::LinesHandler on_lines, std::function<void()> on_end)
    : sink_(sink), hand_off_(std::move(on_lines), std::move(on_end)) {
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category(), "console wake pipe");
  }
}

Reader::~Reader() {
  Stop();
  // A thread left behind may still look at the wake pipe.
  if (left_behind_) return;
  close(wake_[0]);
  close(wake_[1]);
}

void Reader::Start() {
  const bool terminal = isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
  std::promise<void> ended;
  ended_ = ended.get_future();
  thread_ = thread::StartThread("the console's thread",
                                [this, terminal, ended = std::move(ended)]() mutable {
                                  terminal ? ReadTerminal() : ReadPipe();
                                  ended.set_value();
                                });
}

void Reader::Stop() {
  if (!thread_.joinable()) return;
  stopping_ = true;
  hand_off_.Close();
  Wake();
  // The thread prints the log above the line being typed: a terminal whose output is stopped
  // (Ctrl-S) holds it in that write, and must not hold the server's stop as well.
  if (ended_.wait_for(kStopWait) == std::future_status::ready) {
    thread_.join();
  } else {
    left_behind_ = true;
    thread_.detach();
  }
}

namespace {

// A terminal in its line mode drops what is typed past its line buffer unseen; the line that
// filled it is refused rather than run without its end.
std::size_t PipeLineBound() {
  termios mode{};
  const bool line_mode = isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &mode) == 0 &&
                         (mode.c_lflag & ICANON) != 0;
  return line_mode ? kMaxTerminalLine : kMaxConsoleLine;
}

}  // namespace

void Reader::ReadPipe() {
  LineSplitter splitter(PipeLineBound());
  char buffer[4096];
  while (!stopping_) {
    const Ready ready = Wait(true);
    if (ready.wake) DrainWake();
    if (!ready.input || stopping_) continue;
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      if (hand_off_.Hand(splitter.Finish())) hand_off_.End();
      return;
    }
    hand_off_.Hand(splitter.Feed({buffer, static_cast<std::size_t>(got)}));
  }
}

void Reader::ReadTerminal() {
  {
    LineEditor editor(kPrompt,
                      [this](std::string line) { hand_off_.Hand({EditedLine(std::move(line))}); });
    JobControl job(wake_[1]);
    sink_.Divert([this] { Wake(); });
    bool ended = false;
    while (!stopping_ && !ended) {
      const Ready ready = Wait(true);
      if (ready.wake) {
        DrainWake();
        if (job.TakeStop()) {
          editor.Suspend();
          job.StopHere();
          editor.Resume();
        }
        if (job.TakeContinue()) editor.Resume();
        PrintLog(editor);
      }
      if (ready.input && !stopping_) ended = !editor.ReadAvailable();
    }
  }
  // What is still queued and what is logged from now on, the writer thread writes.
  sink_.Divert({});
  if (!stopping_) hand_off_.End();
}

// A batch at a time, so that typing still gets its turn while the log runs fast: a batch
// printed comes round again through the wake pipe.
void Reader::PrintLog(LineEditor& editor) {
  const std::vector<std::string> lines = sink_.TakeDiverted();
  if (lines.empty()) return;
  editor.PrintAbove(lines);
  sink_.DivertedWritten();
  Wake();
}

Reader::Ready Reader::Wait(bool watch_input) {
  pollfd fds[2] = {{wake_[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  const int count = poll(fds, watch_input ? 2 : 1, -1);
  if (count <= 0) return {};
  // A hung-up or broken input reads as the end of input.
  const bool input = watch_input && (fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL));
  return {input, (fds[0].revents & POLLIN) != 0};
}

void Reader::Wake() {
  const char byte = 1;
  // A full pipe already holds a wake-up; nothing is lost when this write fails.
  [[maybe_unused]] const ssize_t ignored = write(wake_[1], &byte, 1);
}

void Reader::DrainWake() {
  char buffer[64];
  while (read(wake_[0], buffer, sizeof buffer) > 0) {
  }
}
#endif

}  // namespace devserver::console
