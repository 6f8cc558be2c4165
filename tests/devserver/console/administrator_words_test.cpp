// What the server says to an administrator, piece by piece: what the plugin makes of a day.set
// text, help at 80 columns, the next policy's write, the short log prefix, a mistyped option.
#include "devserver/app/option_suggestion.h"
#include "devserver/console/command_help.h"
#include "devserver/console/day_set_note.h"
#include "devserver/console/short_prefix.h"
#include "devserver/record/policy_schedule.h"
#include "devserver/record/write_voice.h"
#include "devserver/text/local_time_text.h"
#include "devserver/text/wrapped_text.h"
#include "platform/wall_clock.h"
#include "standin/host.h"
#include "standin/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace devserver {
namespace {

// Checks, without starting a server, the texts an administrator reads: notes on day.set, help,
// wrapped lines, the outlook on coming writes, the short log prefix and the guess at a mistyped
// option. Each test calls the function that builds the text and compares the result with literal
// strings. The day.set notes and the option guesses run from tables. The outlook tests share a
// fixture that sets the time zone before any local time is parsed.
struct NoteCase {
  const char* name;
  // Passed on unchanged, with its tabs, trailing spaces or carriage return, since these decide
  // what is read.
  const char* text;
  std::optional<std::string> note;  // none: the plugin reads the number as it stands
};

// The note reads the text with the engine's own text, whose memory is the game's: a host is
// alive.
class DaySetNotes : public ::testing::TestWithParam<NoteCase> {
 protected:
  // Built before each test body and destroyed after it, so it outlives the engine text made there.
  standin::Host host_;
};

TEST_P(DaySetNotes, SayWhatThePluginReads) {
  const auto note = console::NoteOnDaySet(standin::FromUtf8(GetParam().text));
  // Compared as optionals, so a note where none is due fails just as a missing or differently
  // worded one does.
  EXPECT_EQ(note ? std::optional<std::string>(note->text) : std::nullopt, GetParam().note);
}

constexpr const char* kNothing =
    "day.set without a number after a space: the plugin writes nothing (day.set N sets day N)";

// Values past 32 bits stop at the nearest limit instead of wrapping: 99999999999 becomes
// 2147483647, while 2147483647 itself needs no note. Reading stops at the first character that
// does not fit, so 1.5 gives 1 and +-5 gives 0.
INSTANTIATE_TEST_SUITE_P(
    AllCases, DaySetNotes,
    ::testing::Values(
        NoteCase{"Plain", "day.set 42", std::nullopt},
        NoteCase{"Negative", "day.set -7", std::nullopt},
        NoteCase{"Signed", "day.set +7", std::nullopt},
        NoteCase{"WindowsLineEnd", "day.set 6\r", std::nullopt},
        NoteCase{"Limit", "day.set 2147483647", std::nullopt},
        NoteCase{"Missing", "day.set", kNothing}, NoteCase{"OnlySpaces", "day.set   ", kNothing},
        // The plugin splits at spaces only: a tab leaves one piece.
        NoteCase{"Tab", "day.set\t42", kNothing},
        NoteCase{"Word", "day.set abc", "day.set abc: the plugin reads this as 0"},
        NoteCase{"DigitsThenWord", "day.set 12abc", "day.set 12abc: the plugin reads this as 12"},
        NoteCase{"Fraction", "day.set 1.5", "day.set 1.5: the plugin reads this as 1"},
        NoteCase{"BeyondThirtyTwoBits", "day.set 99999999999",
                 "day.set 99999999999: the plugin reads this as 2147483647"},
        NoteCase{"BelowThirtyTwoBits", "day.set -99999999999",
                 "day.set -99999999999: the plugin reads this as -2147483648"},
        NoteCase{"TwoSigns", "day.set +-5", "day.set +-5: the plugin reads this as 0"},
        NoteCase{"MoreWords", "day.set 5 6",
                 "day.set 5 ...: the plugin reads 5 and ignores the rest"}),
    [](const auto& test) { return test.param.name; });

TEST(HelpLines, FitEightyColumnsAndATopicShowsOnlyItsCommand) {
  // The 300 x's form one word wider than the screen, which has to stay whole; the loop below
  // leaves out the line that holds it.
  const std::vector<console::CommandHelp> commands = {
      {"status", "the day number"},
      console::PluginCommandHelp("day.set"),
      {"rcon", std::string(300, 'x') + " and some words after a very long one"},
  };
  for (const std::string& line : console::HelpLines(commands, "")) {
    if (line.find("xxxx") == std::string::npos) {
      EXPECT_LE(line.size(), text::kColumns) << line;
    }
  }
  // Topics are matched without regard to case. The ASSERT after this guards the access to the
  // first line.
  const std::vector<std::string> day_set = console::HelpLines(commands, "DAY.SET");
  ASSERT_FALSE(day_set.empty());
  EXPECT_TRUE(
      day_set[0].starts_with("day.set N       the plugin's: set the game's day number to N"))
      << day_set[0];
  // Later lines start under the words, not under the command: "day.set N" has 9 characters and is
  // padded to 16.
  for (std::size_t i = 1; i < day_set.size(); ++i) {
    EXPECT_TRUE(day_set[i].starts_with(std::string(16, ' '))) << day_set[i];
  }
  // An unknown topic yields no lines, not the full list, so a caller can tell it from an empty
  // topic.
  EXPECT_TRUE(console::HelpLines(commands, "nothing").empty());
  EXPECT_EQ(console::PluginCommandHelp("other.cmd").words, "the plugin's");
}

TEST(Wrapped, AHeadWiderThanItsColumnPutsTheWordsBelow) {
  // The head has 17 characters and the column is 8, so the words begin on the next line. There 8 +
  // 7 for "one two" exceeds the width of 12, and each word gets its own line.
  EXPECT_EQ(text::Wrapped("a-very-long-usage", "one two", 8, 12),
            (std::vector<std::string>{"a-very-long-usage", "        one", "        two"}));
  // Without words the padded head still makes a line, trailing spaces included.
  EXPECT_EQ(text::Wrapped("x", "", 4), (std::vector<std::string>{"x   "}));
}

TEST(Filled, KeepsEachPieceWholeAndIndentsTheLinesAfterTheFirst) {
  // "one two" and "three four" together need 18 columns of 12, so the second piece moves down,
  // where indent 2 + 10 fills the line exactly. "five" then no longer fits beside it.
  EXPECT_EQ(text::Filled({"one two", "three four", "five"}, 2, 12),
            (std::vector<std::string>{"one two", "  three four", "  five"}));
  EXPECT_EQ(text::Filled({"a", "b", "c"}, 2, 12), (std::vector<std::string>{"a b c"}));
  // A piece too wide for any line is neither cut nor dropped: it stands alone, and the next one
  // starts a new line.
  EXPECT_EQ(text::Filled({"a", std::string(20, 'x'), "b"}, 2, 12),
            (std::vector<std::string>{"a", "  " + std::string(20, 'x'), "  b"}));
}

// A day from Sunday 2026-12-20 05:50:00 UTC.
class Outlook : public ::testing::Test {
 protected:
  // The times below are local ones, so the zone is fixed whatever the machine uses; the 1 replaces
  // a TZ already set.
  void SetUp() override { setenv("TZ", "UTC0", 1); }
  // Dereferences the result unchecked, so pass only well-formed times.
  static std::int64_t At(const char* local) { return *text::ParseLocalTime(local); }
};

TEST_F(Outlook, NamesThePolicyThatWritesOverNextAndAResetCheckBeforeIt) {
  record::PolicySchedule schedule;
  const std::int64_t start = At("2026-12-20T05:50:00");
  schedule.Queried("forceweekday", start);
  // Last called at 05:49:30, and its period is a minute, so it is due at 05:50:30, ahead of
  // forceweekday at 05:51:00. forceday, on five minutes, would come at 05:55:00 and is left out,
  // because another write comes first.
  schedule.Queried("resetdays", start - 30 * platform::kTicksPerSecond);
  schedule.Queried("forceday", start);
  schedule.Queried("console", start);  // no policy: no deadline of its own
  const std::int64_t now = At("2026-12-20T05:50:10");
  const auto next = schedule.NextActions({"forceday", "forceweekday", "resetdays"}, now);
  EXPECT_EQ(record::OutlookText(next, now),
            "resetdays checks it at 05:50:30, forceweekday writes over it at 05:51:00");
  // Not yet acted since its registration: it acts at its first call.
  schedule.Registered("forceweekday");
  EXPECT_EQ(record::OutlookText(schedule.NextActions({"forceweekday"}, now), now),
            "forceweekday writes over it at the next tick");
  // An empty list means that nothing will overwrite the day.
  EXPECT_EQ(record::OutlookText({}, now), "no policy is on: it stands");
}

TEST_F(Outlook, GivesTheDateOfAWriteOnAnotherDay) {
  const std::int64_t now = At("2026-12-20T23:58:00");
  // Only five minutes ahead, but past midnight: the calendar day decides whether the date is
  // shown, not the distance.
  EXPECT_EQ(record::WhenText(At("2026-12-21T00:03:00"), now), "2026-12-21 00:03:00");
  EXPECT_EQ(record::WhenText(At("2026-12-20T23:59:00"), now), "23:59:00");
}

TEST_F(Outlook, TheShortPrefixIsTheTimeOfDayAndALevelOtherThanInfo) {
  const std::int64_t now = At("2026-12-20T05:52:32");
  EXPECT_EQ(console::ShortLine(now, spdlog::level::info, "day 6 by forceweekday"),
            "05:52:32 day 6 by forceweekday\n");
  EXPECT_EQ(console::ShortLine(now, spdlog::level::warn, "unknown command"),
            "05:52:32 warning: unknown command\n");
}

struct MistypeCase {
  const char* given;
  // Empty when no guess should be made.
  std::optional<std::string> meant;
};

class Mistypes : public ::testing::TestWithParam<MistypeCase> {};

TEST_P(Mistypes, AreAnsweredWithTheOptionMeant) {
  // Holds close neighbours on purpose, such as --check, --chart and --clock, so that a guess has
  // rivals.
  const std::vector<std::string> known = {"--check",    "--chart",    "--clock", "--quiet",
                                          "--simulate", "--tick-ms",  "--speed", "--rcon-port",
                                          "--run-for",  "--rcon-bind"};
  EXPECT_EQ(app::NearestOption(GetParam().given, known), GetParam().meant);
}

// Swapped letters, as in --quite, and a missing hyphen are still recognised, and a value after =
// does not count towards the distance. --cleck is one letter from both --check and --clock, so the
// tie gives no answer; --x is too far from them all.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mistypes,
    ::testing::Values(MistypeCase{"--chek", "--check"}, MistypeCase{"--simualte", "--simulate"},
                      MistypeCase{"--tickms=50", "--tick-ms"}, MistypeCase{"--quite", "--quiet"},
                      MistypeCase{"--chat", "--chart"},
                      // As near to --check as to --clock: no guess.
                      MistypeCase{"--cleck", std::nullopt},
                      MistypeCase{"--rcon-prot", "--rcon-port"}, MistypeCase{"--x", std::nullopt},
                      MistypeCase{"--nothing-like-it", std::nullopt}));

}  // namespace
}  // namespace devserver
