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

}  // namespace devserver::text
