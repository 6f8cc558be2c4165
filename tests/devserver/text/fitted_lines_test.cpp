// Lines fitted to a terminal's width: broken at spaces with a hanging indent, never inside a
// word, a number or a time, and put back together they are the line they came from.
#include "devserver/app/help_layout.h"
#include "devserver/console/short_prefix.h"
#include "devserver/text/wrapped_text.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using namespace devserver;

// Pins down how text is broken to a column width at three levels: single lines through
// text::FitLine, log messages through console::ShortLine and whole help texts through
// app::FitHelp. A table of FitCase rows gives exact expected pieces for FitLine, and a sweep over
// many widths then checks rules that hold for real, longer lines. The last two tests compare
// finished output, prefix or option column included. The tests share no state and can run in any
// order.
struct FitCase {
  // Also becomes the test's suffix through the generator below, so it must be unique and hold only
  // letters, digits and underscores.
  const char* name;
  std::string line;
  // Spaces put before each piece after the first; they count towards the width.
  std::size_t indent;
  std::size_t width;
  // A piece may be wider than the width when its unit can't be split: "2027-01-11 00:03:01 Monday"
  // takes 26 columns, 30 with its indent, in a width of 24.
  std::vector<std::string> lines;
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would show the struct
// as raw bytes.
void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

class FitLine : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitLine, BreaksAtASpaceThatLeavesTheRestWhole) {
  EXPECT_EQ(text::FitLine(GetParam().line, GetParam().indent, GetParam().width), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FitLine,
    ::testing::Values(
        FitCase{"FitsAsItIs", "  forceday  writes 3", 2, 20, {"  forceday  writes 3"}},
        FitCase{"HangsUnderTheIndent", "one two three four", 2, 14, {"one two three", "  four"}},
        // At 24 columns "... 2027-01-11" would fit and "00:03:01" go below.
        FitCase{"ADateKeepsItsTime",
                "writes 1 from 2027-01-11 00:03:01 Monday",
                4,
                24,
                {"writes 1 from", "    2027-01-11 00:03:01 Monday"}},
        FitCase{"ATimeKeepsItsOffset",
                "from 12:00:00 +01:00, with a tick",
                2,
                16,
                {"from", "  12:00:00 +01:00,", "  with a tick"}},
        FitCase{"AWordWiderThanTheRoomStandsAloneWhole",
                "see /a/very/long/path/to/the/plugin.so now",
                2,
                12,
                {"see", "  /a/very/long/path/to/the/plugin.so", "  now"}},
        FitCase{"ARunOfSpacesIsNoPlaceToBreak", "name      text", 2, 8, {"name      text"}},
        // Columns are characters: "é" is two bytes and one column.
        FitCase{"CountsCharactersNotBytes", "éééé ééé", 2, 8, {"éééé ééé"}}),
    [](const auto& test) { return std::string(test.param.name); });

// Lines as --check and the log write them, at every width from 40 to 80 columns.
TEST(FitLine, NoPieceIsWiderThanTheWidthNorSplitsADateFromItsTime) {
  // Plain ASCII, so size() in bytes below equals columns.
  const std::vector<std::string> lines = {
      "  forceweekday   writes 7 from 2027-01-10 12:00:01 Sunday; 1 from 2027-01-11 00:00:01 "
      "Monday; 2 from 2027-01-12 00:00:01 Tuesday, every 1 min",
      "the plugin loads; from 2027-01-10 12:00:00 Sunday +01:00, with a tick every 1 s and the "
      "game's day every 2 min:",
      "23:59:30 server dir /srv/ark, day 1, local time 2026-12-20 23:59:30 Sunday (TZ "
      "Europe/Paris), clock speed x20",
  };
  const std::regex date_at_end(R"(\d{4}-\d\d-\d\d$)");
  // A piece ending in a time has lost the weekday that follows it in these lines.
  const std::regex time_at_end(R"(\d\d:\d\d(:\d\d)?$)");
  for (std::size_t width = 40; width <= 80; ++width) {
    for (const std::string& line : lines) {
      const std::vector<std::string> pieces = text::FitLine(line, 4, width);
      std::string joined;
      for (const std::string& piece : pieces) {
        EXPECT_LE(piece.size(), width) << piece;
        EXPECT_FALSE(std::regex_search(piece, date_at_end)) << width << ": " << piece;
        EXPECT_FALSE(std::regex_search(piece, time_at_end)) << width << ": " << piece;
        // Drops the four-space indent and puts back the one space the break consumed; a break
        // inside a run of spaces would make the joined text differ.
        joined += (joined.empty() ? piece : " " + piece.substr(4));
      }
      EXPECT_EQ(joined, line) << width;
    }
  }
}

TEST(ShortLine, GoesOnUnderTheMessageClearOfTheTimes) {
  const std::string text = console::ShortLine(
      0, spdlog::level::warn,
      "forceweekday wrote 7 and forcemonthday wrote 20 in the same tick; 20 stands", 60);
  std::vector<std::string> lines;
  // Collects only text ended by a newline, so the count of two also proves that the last line is
  // terminated.
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  ASSERT_EQ(lines.size(), 2u) << text;
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d\d:\d\d:\d\d warning: forceweekday .*)")))
      << lines[0];
  // Nine spaces match "HH:MM:SS " in width; the tenth character must already be text.
  EXPECT_TRUE(lines[1].starts_with("         ") && lines[1][9] != ' ') << lines[1];
  for (const std::string& line : lines) EXPECT_LE(line.size(), 60u) << line;
}

TEST(FitHelp, OptionTextsHangUnderTheirColumnAndCommandsStayRunnable) {
  const std::string help =
      "Options:\n"
      "  --tick-ms MS=1000           Milliseconds between two firings of the timer callbacks, "
      "of real time (e.g. --tick-ms 50)\n"
      "\n"
      "Example: the coming week:\n"
      "  TZ=Europe/Paris horolane-devserver --clock 2026-12-20T12:00 --simulate 7d "
      "--timeline week.csv\n";
  // Adding "callbacks," would bring the option line from 75 to 86 columns. The command breaks with
  // a trailing backslash, so a shell reads both lines as one.
  EXPECT_EQ(app::FitHelp(help, 80),
            "Options:\n"
            "  --tick-ms MS=1000           Milliseconds between two firings of the timer\n"
            "                              callbacks, of real time (e.g. --tick-ms 50)\n"
            "\n"
            "Example: the coming week:\n"
            "  TZ=Europe/Paris horolane-devserver --clock 2026-12-20T12:00 --simulate 7d \\\n"
            "    --timeline week.csv\n");
}

}  // namespace
