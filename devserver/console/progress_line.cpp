#include "devserver/console/progress_line.h"

#include <cstdlib>
#include <string_view>

#if !defined(_WIN32)
#include <unistd.h>

#include <cerrno>
#endif

namespace devserver::console {
namespace {

// Back to the start of the line, and everything after the cursor cleared.
constexpr const char* kErase = "\r\x1b[K";

// A job in the background that wrote to the terminal would draw over the shell's prompt, or
// be stopped for it (`stty tostop`). A terminal that is not the process's own, with no
// foreground to ask about, is drawn on.
bool InForeground() {
#if defined(_WIN32)
  return false;
#else
  const pid_t foreground = tcgetpgrp(STDERR_FILENO);
  return foreground < 0 || foreground == getpgrp();
#endif
}

}  // namespace

// A dumb terminal (an editor's shell buffer) would show the escape to clear the line as text.
bool ProgressLine::Possible() {
#if defined(_WIN32)
  return false;
#else
  const char* term = std::getenv("TERM");
  return isatty(STDERR_FILENO) == 1 && (term == nullptr || std::string_view(term) != "dumb");
#endif
}

void ProgressLine::Show(const std::string& text) {
  const std::lock_guard lock(mutex_);
  if (ended_ || (shown_ && text == text_)) return;
  text_ = text;
  Draw();
}

// Ended under the lock: a draw under way must be done before the erase that follows it.
void ProgressLine::End() {
  const std::lock_guard lock(mutex_);
  Erase();
  ended_ = true;
}

void ProgressLine::Around(const std::function<void()>& write) {
  const std::lock_guard lock(mutex_);
  Erase();
  write();
  if (!ended_ && !text_.empty()) Draw();
}

// Written over in place and the rest cleared, rather than cleared first: no flicker.
void ProgressLine::Draw() {
  if (!InForeground()) return;
  WriteOut("\r" + text_ + "\x1b[K\r");
  shown_ = !ended_;
}

void ProgressLine::Erase() {
  if (!shown_) return;
  shown_ = false;
  if (InForeground()) WriteOut(kErase);
}

// A terminal that is gone takes no more lines.
void ProgressLine::WriteOut(const std::string& bytes) {
#if !defined(_WIN32)
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      ended_ = true;
      return;
    }
    done += static_cast<std::size_t>(wrote);
  }
#else
  (void)bytes;
#endif
}

}  // namespace devserver::console
