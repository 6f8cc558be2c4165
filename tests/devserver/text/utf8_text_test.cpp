// Bytes from clients made into text, for the log and for the plugin alike: what is UTF-8
// stays, each maximal bad piece becomes one U+FFFD.
#include "devserver/text/log_text.h"
#include "standin/text.h"

#include <gtest/gtest.h>

#include <string>

namespace devserver {
namespace {

const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD

struct Utf8Case {
  const char* name;
  std::string in;
  std::string out;
};

class ValidUtf8Text : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(ValidUtf8Text, ReplacesEachMaximalBadPieceWithOneReplacementCharacter) {
  EXPECT_EQ(standin::ValidUtf8(GetParam().in), GetParam().out);
}

// The plugin is handed the characters that the log shows: an overlong "4" must not run as 4.
TEST_P(ValidUtf8Text, TheHostsConversionDecodesTheSameCharactersAsTheLog) {
  EXPECT_EQ(standin::ToUtf8(standin::FromUtf8(GetParam().in)), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ValidUtf8Text,
    ::testing::Values(Utf8Case{"Ascii", "day.set 42", "day.set 42"}, Utf8Case{"Empty", "", ""},
                      Utf8Case{"TwoThreeAndFourBytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                               "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
                      Utf8Case{"HighestCodePoint", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
                      Utf8Case{"StrayContinuation", "a\x80z", "a" + kBad + "z"},
                      Utf8Case{"TwoStrayContinuations", "\x80\xBF", kBad + kBad},
                      Utf8Case{"CutShortAtTheEnd", std::string("day \xE2\x82"), "day " + kBad},
                      Utf8Case{"CutShortBeforeAscii",
                               "\xF0\x9F\x98"
                               "x",
                               kBad + "x"},
                      Utf8Case{"OverlongSlash", "\xC0\xAF", kBad + kBad},
                      Utf8Case{"OverlongDigits", "day.set \xC0\xB4\xC0\xB2",
                               "day.set " + kBad + kBad + kBad + kBad},
                      Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", kBad + kBad + kBad},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", kBad + kBad + kBad},
                      Utf8Case{"PastU10FFFF", "\xF4\x90\x80\x80", kBad + kBad + kBad + kBad},
                      Utf8Case{"NeverALead", "\xF8\xFF\xFE", kBad + kBad + kBad},
                      Utf8Case{"Latin1Text", "caf\xE9!", "caf" + kBad + "!"}),
    [](const auto& test) { return test.param.name; });

TEST(PrintableUtf8, BadBytesInAClientsLineAreReplacedBeforeTheLineIsLogged) {
  EXPECT_EQ(text::Printable("listplayers \xFF\xFE\n"), "listplayers " + kBad + kBad + "?");
}

TEST(PrintableUtf8, ACutKeepsWholeCharactersOnly) {
  // The limit falls inside the euro sign, which then goes whole.
  EXPECT_EQ(text::Printable("ab\xE2\x82\xAC"
                            "cd",
                            4),
            "ab...");
  EXPECT_EQ(text::Printable("ab\xE2\x82\xAC"
                            "cd",
                            5),
            "ab\xE2\x82\xAC...");
}

}  // namespace
}  // namespace devserver
