/*
 * Edits one line of input in memory: keys go in through Press, and Shown turns the result into a
 * row for the terminal. Text is held as UTF-32 between Decode and Encode, so the cursor and the
 * deletions count code points and do not split a UTF-8 sequence. Up and Down go through Recall,
 * which sets the unfinished line aside and brings it back; Enter hands the line out and resets
 * that state.
 */
#include "devserver/console/typed_line.h"

#include <algorithm>

namespace devserver::console {
namespace {

// The lead byte gives the sequence's length and its top bits, and each byte after it adds six
// more: C3 A9 starts as 3 and becomes 3 << 6 | 0x29, which is E9.
std::u32string Decode(const std::string& utf8) {
  std::u32string text;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t point = length == 1   ? byte
                     : length == 2 ? byte & 0x1F
                     : length == 3 ? byte & 0x0F
                                   : byte & 0x07;
    // The bound on i + k keeps a sequence cut off by the end of the string from being read past
    // it.
    for (int k = 1; k < length && i + k < utf8.size(); ++k) {
      point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    text.push_back(point);
    i += static_cast<std::size_t>(length);
  }
  return text;
}

std::string Encode(std::u32string_view text) {
  std::string utf8;
  for (const char32_t point : text) {
    if (point < 0x80) {
      utf8 += static_cast<char>(point);
    } else if (point < 0x800) {
      utf8 += static_cast<char>(0xC0 | (point >> 6));
      utf8 += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (point >> 12));
      utf8 += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (point & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (point >> 18));
      utf8 += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (point & 0x3F));
    }
  }
  return utf8;
}

}  // namespace

TypedLine::TypedLine(std::string prompt, std::size_t history)
    : prompt_(Decode(prompt)), max_history_(std::max<std::size_t>(history, 1)) {}

TypedLine::Outcome TypedLine::Press(const TypedKey& key) {
  switch (key.kind) {
    case TypedKey::kText:
      // Control characters would move the terminal's cursor under the row's feet.
      if (key.text >= 0x20 && key.text != 0x7F) text_.insert(cursor_++, 1, key.text);
      break;
    case TypedKey::kEnter: {
      std::u32string line = std::move(text_);
      text_.clear();
      cursor_ = 0;
      draft_.clear();
      // A line typed again, or blank, is not kept twice, as readline's usual setting does.
      const bool blank = line.find_first_not_of(U" \t") == std::u32string::npos;
      if (!blank && (history_.empty() || history_.back() != line)) {
        // The constructor makes max_history_ at least 1, so a full history has a first line to
        // erase.
        if (history_.size() == max_history_) history_.erase(history_.begin());
        history_.push_back(line);
      }
      // One past the last line stands for the draft, so the next Up starts from the newest line.
      recalled_ = history_.size();
      return {Encode(line), false};
    }
    case TypedKey::kBackspace:
      if (cursor_ > 0) text_.erase(--cursor_, 1);
      break;
    case TypedKey::kDelete:
      if (cursor_ < text_.size()) text_.erase(cursor_, 1);
      break;
    case TypedKey::kLeft:
      if (cursor_ > 0) --cursor_;
      break;
    case TypedKey::kRight:
      if (cursor_ < text_.size()) ++cursor_;
      break;
    case TypedKey::kHome:
      cursor_ = 0;
      break;
    case TypedKey::kEnd:
      cursor_ = text_.size();
      break;
    case TypedKey::kUp:
      if (recalled_ > 0) Recall(recalled_ - 1);
      break;
    case TypedKey::kDown:
      if (recalled_ < history_.size()) Recall(recalled_ + 1);
      break;
    case TypedKey::kEscape:
      text_.clear();
      cursor_ = 0;
      break;
    case TypedKey::kKillToEnd:
      text_.erase(cursor_);
      break;
    case TypedKey::kKillToHome:
      text_.erase(0, cursor_);
      cursor_ = 0;
      break;
    case TypedKey::kEndOfInput:
      if (text_.empty()) return {std::nullopt, true};
      break;
  }
  return {};
}

void TypedLine::Recall(std::size_t index) {
  // The draft is saved only on leaving it: a move between two history lines must not overwrite it.
  // Edits to a recalled line are dropped by such a move, as history_ keeps the line as entered.
  if (recalled_ == history_.size()) draft_ = text_;
  recalled_ = index;
  text_ = recalled_ == history_.size() ? draft_ : history_[recalled_];
  cursor_ = text_.size();
}

TypedLine::Row TypedLine::Shown(std::size_t columns) const {
  // The last column stays free: a character written there would wrap the row on some consoles.
  const std::size_t room = columns > prompt_.size() + 2 ? columns - prompt_.size() - 1 : 1;
  // The cursor stays in view, as far right as it must and no further.
  const std::size_t first = cursor_ >= room ? cursor_ - room + 1 : 0;
  // With a prompt of 2 characters and 80 columns, room is 77: a cursor at 100 gives first 24 and
  // cursor column 78, and column 79 stays free.
  const std::u32string_view shown = std::u32string_view(text_).substr(first, room);
  return {Encode(prompt_) + Encode(shown), prompt_.size() + (cursor_ - first)};
}

}  // namespace devserver::console
