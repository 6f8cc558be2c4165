/*
 * Checks _wtoi, which reads a decimal int from the start of a UTF-16 text. Each case pairs a text
 * with its expected value, and CrtText adapts the pointer to the character type the platform's
 * function takes. Null has a test of its own, since a std::u16string cannot hold it.
 */
#include "platform/crt.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct WtoiCase {
  std::u16string text;
  int value;
};

void PrintTo(const WtoiCase& c, std::ostream* out) {
  *out << '"';
  for (const char16_t unit : c.text) {
    // Anything outside printable ASCII is shown as a hex escape, and std::dec then restores the
    // stream so that the value after the arrow prints in decimal.
    if (unit >= 0x20 && unit < 0x7F) {
      *out << static_cast<char>(unit);
    } else {
      *out << "\\u" << std::hex << static_cast<int>(unit) << std::dec;
    }
  }
  *out << "\" -> " << c.value;
}

class Wtoi : public ::testing::TestWithParam<WtoiCase> {};

// The engine's UTF-16 text, in the C runtime's own character type.
const auto* CrtText(const std::u16string& text) {
#if defined(_WIN32)
  return reinterpret_cast<const wchar_t*>(text.c_str());
#else
  return text.c_str();
#endif
}

TEST_P(Wtoi, FollowsTheCRuntime) { EXPECT_EQ(_wtoi(CrtText(GetParam().text)), GetParam().value); }

// Reading stops at the first unit that is no digit, so "0x10" gives 0, and values beyond int stick
// at its limits. Unicode spaces and decimal digits count as well, but superscript two does not.
// The minimum is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(
    Cases, Wtoi,
    ::testing::Values(
        WtoiCase{u"42", 42}, WtoiCase{u"", 0}, WtoiCase{u"abc", 0}, WtoiCase{u"12abc", 12},
        WtoiCase{u"0x10", 0}, WtoiCase{u"-3", -3}, WtoiCase{u"+7", 7}, WtoiCase{u" \t\n\v\f\r9", 9},
        WtoiCase{u"- 5", 0}, WtoiCase{u"+-5", 0}, WtoiCase{u"2147483647", 2147483647},
        WtoiCase{u"2147483648", 2147483647}, WtoiCase{u"-2147483648", -2147483647 - 1},
        WtoiCase{u"-2147483649", -2147483647 - 1},
        WtoiCase{u"99999999999999999999999999", 2147483647},
        WtoiCase{u"-99999999999999999999999999", -2147483647 - 1},
        WtoiCase{u"0000000000000000000000042", 42}, WtoiCase{u"42\r\n", 42},
        WtoiCase{u"\u00A042", 42}, WtoiCase{u"\uFF14\uFF12", 42}, WtoiCase{u"\u300042", 42},
        WtoiCase{u"\u0664\u0662", 42}, WtoiCase{u"4\uFF12x", 42}, WtoiCase{u"\u00B2", 0}));

TEST(WtoiNull, NullTextGivesZero) { EXPECT_EQ(_wtoi(nullptr), 0); }

}  // namespace
