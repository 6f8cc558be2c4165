#include "fuzz/day_set_model.h"

#include <cstddef>

namespace fuzz {

std::vector<std::u16string_view> SpaceSeparatedPieces(std::u16string_view text) {
  std::vector<std::u16string_view> pieces;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(u' ', at);
    if (start == std::u16string_view::npos) break;
    const std::size_t end = std::min(text.find(u' ', start), text.size());
    pieces.push_back(text.substr(start, end - start));
    at = end;
  }
  return pieces;
}

std::int32_t ReadLikeWtoi(std::u16string_view piece) {
  std::size_t at = 0;
  const auto white = [](char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); };
  while (at < piece.size() && white(piece[at])) ++at;
  int sign = 1;
  if (at < piece.size() && (piece[at] == u'+' || piece[at] == u'-')) {
    if (piece[at] == u'-') sign = -1;
    ++at;
  }
  // Once past 2^31 the value can only clamp, so the digits after that change nothing.
  std::int64_t magnitude = 0;
  for (; at < piece.size() && piece[at] >= u'0' && piece[at] <= u'9'; ++at) {
    magnitude = std::min<std::int64_t>(magnitude * 10 + (piece[at] - u'0'), 1LL << 31);
  }
  const std::int64_t value = sign * magnitude;
  if (value >= (1LL << 31)) return INT32_MAX;
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ExpectedDay(std::u16string_view text) {
  const std::vector<std::u16string_view> pieces = SpaceSeparatedPieces(text);
  if (pieces.size() < 2) return std::nullopt;
  return ReadLikeWtoi(pieces[1]);
}

}  // namespace fuzz
