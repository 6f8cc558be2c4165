/*
 * Converts leading decimal text to an int, working in 64 bits and clamping to the 32-bit limits
 * only at the end.
 */
#include "platform/crt.h"

#include <cstdint>
#include <limits>

namespace {

bool IsCrtSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

int _wtoi(const char16_t* text) {
  if (text == nullptr) return 0;
  while (IsCrtSpace(*text)) ++text;
  const bool negative = *text == u'-';
  if (*text == u'-' || *text == u'+') ++text;
  // Accumulated as a magnitude that stops growing once it is past every 32-bit value.
  constexpr std::int64_t kPastLimit = std::int64_t{1} << 32;
  std::int64_t magnitude = 0;
  for (; IsDigit(*text); ++text) {
    // The last step starts below 2^32, so the magnitude stays under 4.3e10 and cannot overflow;
    // further digits are still consumed but change nothing.
    if (magnitude < kPastLimit) magnitude = magnitude * 10 + (*text - u'0');
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}
