#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace devserver::app {

// The column where --help's option texts begin (CLI11's).
inline constexpr std::size_t kHelpTextColumn = 30;

// --help's text as a terminal `width` columns wide shows it, every line broken at spaces
// (text::FitLine) with a hanging indent: an option's text goes on under its column, a
// paragraph at the margin, an example command (a line indented by two) under itself by two
// more, each of its lines but the last ended by a backslash so that it still runs when pasted.
std::string FitHelp(std::string_view help, std::size_t width);

}  // namespace devserver::app
