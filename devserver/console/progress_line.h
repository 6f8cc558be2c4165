#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

namespace devserver::console {

// One line on standard error's terminal that tells how far long work has come, redrawn in
// place, and the log's lines kept clear of it when they go to a terminal too: the log's writer
// erases it before its lines and draws it again after them, so that the two never run into
// each other. The cursor is left at the start of the line, so that whatever else writes to the
// terminal (`| tee` to it) writes over the line rather than on after its end. Nothing is drawn
// while the process is not in the terminal's foreground (a job in the background), nor after
// a write to the terminal has failed. Safe from any thread; a call may wait for the terminal,
// so the game thread makes none.
class ProgressLine {
 public:
  // Whether standard error is a terminal, where a progress line can be drawn at all, and not
  // a dumb one (TERM=dumb); false on Windows, where no simulation runs.
  static bool Possible();

  // Shows `text` (one line) in place of what the line showed, cut to the terminal's width as
  // it is at each draw: a line that reached the last column would wrap, and every redraw would
  // leave the part before the wrap behind.
  void Show(const std::string& text);
  // Erases the line for good: nothing is drawn after.
  void End();
  // For the log's writer, with its lines on a terminal: `write` runs with the line out of the
  // way, erased before and drawn again after.
  void Around(const std::function<void()>& write);

 private:
  // With the lock held.
  void Draw();
  void Erase();
  void WriteOut(const std::string& bytes);

  std::mutex mutex_;
  std::string text_;    // what the line shows, or shows again after the log's lines
  std::string drawn_;   // text_ as it was cut to the width at its last draw
  bool shown_ = false;  // whether it is on the terminal now
  std::atomic<bool> ended_ = false;
};

// `text` cut to fit in front of the last of `columns` columns, a character (not a byte of
// one) at a time, with "..." for what was cut where there is room for it; whole when it fits or
// when `columns` is 0 (no width known).
std::string FitToColumns(const std::string& text, std::size_t columns);

}  // namespace devserver::console
