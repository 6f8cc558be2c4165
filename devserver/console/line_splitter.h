#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace devserver::console {

// The longest console line that runs; a longer one is refused whole. A scripted command has the
// same bound (app/command_script.h).
inline constexpr std::size_t kMaxConsoleLine = 4096;

// The longest line a terminal in its line mode (not the line editor's) hands over, without its
// line end: the system's line buffer holds 4095 bytes with it, and drops what is typed past
// them without a word. A line that fills it may have lost its end, and is refused too.
inline constexpr std::size_t kMaxTerminalLine = 4094 - 1;

struct Line {
  std::string text;
  // Non-zero when the line was longer than this many bytes: it is refused, and `text` is no
  // more than its start, for the message; nothing of it may run.
  std::size_t longer_than = 0;

  bool TooLong() const { return longer_than != 0; }
};

// A line from the line editor, refused when it is too long.
Line EditedLine(std::string text);

// Console input as lines: a line feed ends a line, a carriage return before it goes. A line
// longer than `bound` is handed on refused as soon as it is known to be too long, and the rest
// of it up to its line feed is skipped, so that input without line feeds (`< /dev/zero`)
// holds no more than one line in memory.
class LineSplitter {
 public:
  explicit LineSplitter(std::size_t bound = kMaxConsoleLine) : bound_(bound) {}

  // The lines that `bytes` complete, in order.
  std::vector<Line> Feed(std::string_view bytes);
  // At the end of input: the last line, when it had no line feed.
  std::vector<Line> Finish();

 private:
  void Append(std::string_view piece, std::vector<Line>& lines);

  std::size_t bound_;
  std::string pending_;
  bool skipping_ = false;  // in the rest of a refused line
};

}  // namespace devserver::console
