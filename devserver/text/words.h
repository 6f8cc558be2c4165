#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace devserver::text {

// A console line's words, as an administrator types them: blanks are spaces and tabs.
inline constexpr std::string_view kBlanks = " \t";

// `text` without the blanks at either end.
std::string_view Trimmed(std::string_view text);

// The word at `from` or after it, with `from` moved past it; empty at the end of the text.
std::string_view WordAt(std::string_view text, std::size_t& from);

// Every word of `text`, in order.
std::vector<std::string> Words(std::string_view text);

}  // namespace devserver::text
