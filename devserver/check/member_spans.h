#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace devserver::check {

// Where the members of a top-level JSON object stand in its text. Only for a text whose first
// value the JSON library has read as an object: that settles the syntax, and this only finds
// the places (the library keeps none).
struct MemberSpan {
  std::string_view key_token;  // the key as written, quotes and escapes included
  std::size_t value_begin;
  std::size_t value_end;
};

std::vector<MemberSpan> TopLevelMembers(std::string_view text);

}  // namespace devserver::check
