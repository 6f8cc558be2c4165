#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace devserver::console {

// The longest console line that runs whole; a longer one is cut to its first this many bytes.
inline constexpr std::size_t kMaxConsoleLine = 4096;

struct ConsoleLine {
  std::string text;
  bool cut = false;  // the line was longer than kMaxConsoleLine: `text` is its start
};

// A line from the line editor, cut when it is too long.
ConsoleLine EditedLine(std::string text);

// Console input as lines: a line feed ends a line, a carriage return before it goes. A line
// longer than kMaxConsoleLine is handed on cut as soon as it is known to be too long, and the
// rest of it up to its line feed is skipped, so that input without line feeds (`< /dev/zero`)
// holds no more than one line in memory.
class LineSplitter {
 public:
  // The lines that `bytes` complete, in order.
  std::vector<ConsoleLine> Feed(std::string_view bytes);
  // At the end of input: the last line, when it had no line feed.
  std::vector<ConsoleLine> Finish();

 private:
  void Append(std::string_view piece, std::vector<ConsoleLine>& lines);

  std::string pending_;
  bool skipping_ = false;  // in the rest of a cut line
};

}  // namespace devserver::console
