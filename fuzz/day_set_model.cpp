/*
 * Predicts the day that day.set should store for a text. ExpectedDay splits the text at spaces and
 * passes the second piece to ReadLikeWtoi, which turns it into a clamped number. The pieces are
 * views into the caller's text, which must outlive them.
 */
#include "fuzz/day_set_model.h"

#include <algorithm>
#include <cstddef>

namespace fuzz {

std::vector<std::u16string_view> SpaceSeparatedPieces(std::u16string_view text) {
  std::vector<std::u16string_view> pieces;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(u' ', at);
    if (start == std::u16string_view::npos) break;
    // After the last piece find gives npos, which min brings down to the end of the text.
    const std::size_t end = std::min(text.find(u' ', start), text.size());
    pieces.push_back(text.substr(start, end - start));
    at = end;
  }
  return pieces;
}

namespace {

struct Range {
  char16_t first;
  char16_t last;
};

// What the Windows C runtime's iswspace takes for white space in UTF-16.
constexpr Range kWhiteSpace[] = {
    {0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0}, {0x1680, 0x1680},
    {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}};

// The scripts whose decimal digits the Windows C runtime's conversions read, by their zero.
constexpr char16_t kZeros[] = {0x0030, 0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66,
                               0x0AE6, 0x0B66, 0x0C66, 0x0CE6, 0x0D66, 0x0E50,
                               0x0ED0, 0x0F20, 0x1040, 0x17E0, 0x1810, 0xFF10};

bool IsWhite(char16_t c) {
  for (const Range& range : kWhiteSpace) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

std::optional<int> Digit(char16_t c) {
  for (const char16_t zero : kZeros) {
    if (c >= zero && c - zero <= 9) return c - zero;
  }
  return std::nullopt;
}

}  // namespace

std::int32_t ReadLikeWtoi(std::u16string_view piece) {
  std::size_t at = 0;
  while (at < piece.size() && IsWhite(piece[at])) ++at;
  int sign = 1;
  if (at < piece.size() && (piece[at] == u'+' || piece[at] == u'-')) {
    if (piece[at] == u'-') sign = -1;
    ++at;
  }
  // Once past 2^31 the value can only clamp, so the digits after that change nothing.
  std::int64_t magnitude = 0;
  for (; at < piece.size(); ++at) {
    const std::optional<int> digit = Digit(piece[at]);
    if (!digit) break;
    // Clamping at every step keeps the product far inside 64 bits. The limit is 2^31, one more
    // than INT32_MAX, so that -2147483648 can still be reached.
    magnitude = std::min<std::int64_t>(magnitude * 10 + *digit, 1LL << 31);
  }
  const std::int64_t value = sign * magnitude;
  // Only the positive side can be one too large: "2147483648" gives INT32_MAX, "-2147483648" fits
  // as it is.
  if (value >= (1LL << 31)) return INT32_MAX;
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ExpectedDay(std::u16string_view text) {
  const std::vector<std::u16string_view> pieces = SpaceSeparatedPieces(text);
  // The first piece is not looked at: "5" alone stores nothing, "day.set 5" stores 5.
  if (pieces.size() < 2) return std::nullopt;
  return ReadLikeWtoi(pieces[1]);
}

}  // namespace fuzz
