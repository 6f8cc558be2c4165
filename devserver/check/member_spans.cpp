/*
 * Finds the byte ranges of a JSON object's outermost members in a single pass over the text.
 * TopLevelMembers moves a Cursor from key to value to comma, and the cursor jumps over nested
 * values whole, so inner members are not listed. It checks no syntax and relies on the text having
 * parsed already.
 */
#include "devserver/check/member_spans.h"

namespace devserver::check {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kWhiteSpace = " \t\r\n";

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {
    // Offsets still count from the start of the text, the mark's three bytes included.
    if (text_.starts_with(kByteOrderMark)) at_ = kByteOrderMark.size();
  }

  std::size_t At() const { return at_; }
  // The '\0' past the end equals none of the characters tested for, so callers need no separate
  // end check.
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void Take() { ++at_; }

  void SkipWhiteSpace() {
    while (at_ < text_.size() && kWhiteSpace.find(text_[at_]) != std::string_view::npos) ++at_;
  }

  // From the opening quote past the closing one.
  void SkipString() {
    for (++at_; at_ < text_.size() && text_[at_] != '"'; ++at_) {
      // Skips the escaped byte as well, so the quote in \" does not end the string.
      if (text_[at_] == '\\') ++at_;
    }
    ++at_;
  }

  void SkipValue() {
    if (Peek() == '"') return SkipString();
    if (Peek() == '{' || Peek() == '[') return SkipNested();
    while (at_ < text_.size() &&
           std::string_view(",}] \t\r\n").find(text_[at_]) == std::string_view::npos) {
      ++at_;
    }
  }

 private:
  void SkipNested() {
    int depth = 0;
    do {
      // Strings are skipped whole, so brackets inside them do not count: in [{"a":"}"}] the depth
      // goes 1, 2, 1, 0.
      if (Peek() == '"') {
        SkipString();
        continue;
      }
      if (Peek() == '{' || Peek() == '[') ++depth;
      if (Peek() == '}' || Peek() == ']') --depth;
      ++at_;
    } while (depth > 0 && at_ < text_.size());
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::vector<MemberSpan> TopLevelMembers(std::string_view text) {
  std::vector<MemberSpan> members;
  Cursor cursor(text);
  cursor.SkipWhiteSpace();
  if (cursor.Peek() != '{') return members;
  cursor.Take();
  for (;;) {
    cursor.SkipWhiteSpace();
    // An empty object ends here, at its '}'.
    if (cursor.Peek() != '"') return members;
    const std::size_t key_begin = cursor.At();
    cursor.SkipString();
    const std::string_view key = text.substr(key_begin, cursor.At() - key_begin);
    cursor.SkipWhiteSpace();
    cursor.Take();  // the ':'
    cursor.SkipWhiteSpace();
    const std::size_t value_begin = cursor.At();
    cursor.SkipValue();
    // The end is one past the value: {"a": 12} gives 6 and 8. The key is a view into the caller's
    // text, which has to outlive the result.
    members.push_back({key, value_begin, cursor.At()});
    cursor.SkipWhiteSpace();
    if (cursor.Peek() != ',') return members;
    cursor.Take();
  }
}

}  // namespace devserver::check
