#include "platform/crt.h"

#include <cstdint>
#include <limits>

namespace {

// As the Windows C runtime's iswspace: the ASCII controls and space, and the Unicode spaces.
bool IsCrtSpace(char16_t c) {
  if (c == u' ' || (c >= u'\t' && c <= u'\r')) return true;
  switch (c) {
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// The Windows C runtime reads the decimal digits of these scripts as digits too.
constexpr char16_t kDigitZeros[] = {
    0x0030, 0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0C66,
    0x0CE6, 0x0D66, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x17E0, 0x1810, 0xFF10,
};

// The digit's value, or -1 for a character that is none.
int DigitValue(char16_t c) {
  for (const char16_t zero : kDigitZeros) {
    if (c >= zero && c <= zero + 9) return c - zero;
  }
  return -1;
}

}  // namespace

int _wtoi(const char16_t* text) {
  if (text == nullptr) return 0;
  while (IsCrtSpace(*text)) ++text;
  const bool negative = *text == u'-';
  if (*text == u'-' || *text == u'+') ++text;
  // Accumulated as a magnitude that stops growing once it is past every 32-bit value.
  constexpr std::int64_t kPastLimit = std::int64_t{1} << 32;
  std::int64_t magnitude = 0;
  for (int digit = DigitValue(*text); digit >= 0; digit = DigitValue(*++text)) {
    if (magnitude < kPastLimit) magnitude = magnitude * 10 + digit;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}
