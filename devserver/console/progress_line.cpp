#include "devserver/console/progress_line.h"

#include <cstdlib>
#include <string_view>

#if !defined(_WIN32)
#include <sys/ioctl.h>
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

// The terminal's width now: read at each draw, so that a resize (SIGWINCH) is followed at the
// next one without a handler. 0 when it cannot be told.
std::size_t TerminalColumns() {
#if defined(_WIN32)
  return 0;
#else
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
#endif
}

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

std::string FitToColumns(const std::string& text, std::size_t columns) {
  if (columns == 0) return text;
  // The last column stays free: a character written there leaves the cursor waiting to wrap,
  // and some terminals wrap at once.
  const std::size_t room = columns - 1;
  std::size_t characters = 0;
  for (char byte : text) characters += StartsCharacter(byte);
  if (characters <= room) return text;
  const std::string mark = room > 3 ? "..." : "";
  std::string fitted;
  std::size_t kept = 0;
  for (char byte : text) {
    if (StartsCharacter(byte) && ++kept > room - mark.size()) break;
    fitted.push_back(byte);
  }
  return fitted + mark;
}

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
  if (ended_ || (shown_ && text == text_ && FitToColumns(text, TerminalColumns()) == drawn_)) {
    return;
  }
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
  drawn_ = FitToColumns(text_, TerminalColumns());
  WriteOut("\r" + drawn_ + "\x1b[K\r");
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
