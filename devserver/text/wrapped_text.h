#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace devserver::text {

// The width of the terminal an administrator is assumed to have.
inline constexpr std::size_t kColumns = 80;

// `head` in a column `indent` wide, then `words` filled to `width` columns, the lines after
// the first indented to line up under it. A head wider than its column puts the words on the
// next line; a word wider than the room stands alone on its line.
std::vector<std::string> Wrapped(std::string_view head, std::string_view words, std::size_t indent,
                                 std::size_t width = kColumns);

// `pieces` one after another with a space between, each kept whole (a date and time with its
// zone's offset, say), a new line indented by `indent` wherever the next would pass `width`
// columns; a piece wider than the room stands alone on its line.
std::vector<std::string> Filled(const std::vector<std::string>& pieces, std::size_t indent,
                                std::size_t width = kColumns);

// `line` as lines of at most `width` columns (a column a character of UTF-8), broken at
// spaces, each after the first indented by `indent`: never inside a word, a number or a time,
// nor between a date and its time of day or a time and its UTC offset or weekday. A word wider than
// the room stands alone on its line, whole. A line that fits is returned as it is.
std::vector<std::string> FitLine(std::string_view line, std::size_t indent,
                                 std::size_t width = kColumns);

// The lines of `text` (each ended by '\n') each replaced by the lines that `fit` makes of it
// (a std::vector<std::string>, FitLine's say); the text ends as it did.
template <typename Fit>
std::string FitText(std::string_view text, Fit fit) {
  std::string fitted;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    for (const std::string& piece : fit(text.substr(0, end))) fitted += piece + '\n';
    if (end == std::string_view::npos) {
      fitted.pop_back();
      break;
    }
    text.remove_prefix(end + 1);
  }
  return fitted;
}

}  // namespace devserver::text
