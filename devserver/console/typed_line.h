#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace devserver::console {

// A key as the line being typed takes it: text, or one of the usual editing keys.
struct TypedKey {
  enum Kind {
    kText,  // `text`, one character
    kEnter,
    kBackspace,  // the character before the cursor
    kDelete,     // the character under it
    kLeft,
    kRight,
    kHome,        // Home, Ctrl-A
    kEnd,         // End, Ctrl-E
    kUp,          // the line before in the history
    kDown,        // the line after, and past the last the line that was being typed
    kEscape,      // the whole line gone
    kKillToEnd,   // Ctrl-K
    kKillToHome,  // Ctrl-U
    kEndOfInput,  // Ctrl-Z or Ctrl-D: the end of input on an empty line, else nothing
  };
  Kind kind = kText;
  char32_t text = 0;
};

// The line being typed at the console's prompt, with its history, kept apart from any
// terminal: the console on Windows feeds it keys and draws its row, printing log lines above
// it, as readline does on Linux.
class TypedLine {
 public:
  // At most `history` lines are kept, the oldest going first.
  explicit TypedLine(std::string prompt, std::size_t history = 500);

  struct Outcome {
    std::optional<std::string> line;  // Enter: the line typed, in UTF-8
    bool ended = false;               // the end of input
  };
  Outcome Press(const TypedKey& key);

  // The row as shown in `columns` columns: the prompt and as much of the line around the cursor
  // as fits, one column left free so that the terminal does not wrap, and the cursor's column.
  struct Row {
    std::string text;  // UTF-8
    std::size_t cursor = 0;
  };
  Row Shown(std::size_t columns) const;

 private:
  void Recall(std::size_t index);

  std::u32string prompt_;
  std::u32string text_;
  std::size_t cursor_ = 0;
  std::vector<std::u32string> history_;
  std::size_t max_history_;
  std::size_t recalled_ = 0;  // the history line shown; history_.size(): the draft
  std::u32string draft_;      // the line being typed while the history is browsed
};

}  // namespace devserver::console
