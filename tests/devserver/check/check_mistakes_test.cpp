// --check on the mistakes an administrator makes in config.json: what the report points at and
// suggests, and the exit status without and with --strict, which fails on a warning too.
#include "testing/config_file.h"
#include "tests/devserver/devserver_fixture.h"

#include <algorithm>

namespace devserver_test {
namespace {

using testing_support::QuietConfig;

// Expectations for one config file. Each entry of `lines` must equal a report line exactly,
// leading spaces included, so the indented caret lines also pin the column they point at. Other
// report lines may stand between two expected ones.
struct Mistake {
  const char* name;
  std::string config;
  int status;                      // without --strict
  int strict_status;               // with it
  std::vector<std::string> lines;  // whole lines of the report without --strict, in this order
};

class CheckMistakes : public DevServerTest, public ::testing::WithParamInterface<Mistake> {
 protected:
  // Runs the program on the config already written and splits its output into lines. Under UTC0
  // the local days are those of the `--clock` time whatever the zone of the test machine. A wrong
  // exit status is recorded without ending the test, so the caller still gets a report to compare.
  std::vector<std::string> Report(const std::vector<std::string>& options, int status) {
    auto server = Start(options, {{"TZ", "UTC0"}});
    EXPECT_EQ(server->WaitForExit(30s), status) << server->Output();
    std::istringstream in(server->Output());
    std::vector<std::string> report;
    for (std::string line; std::getline(in, line);) report.push_back(line);
    return report;
  }
};

TEST_P(CheckMistakes, PointsAtTheMistakeAndFailsWithStrictOnAWarning) {
  const Mistake& m = GetParam();
  WriteConfig(m.config);
  // The fixed clock keeps the outlook, which depends on the date, the same on every run.
  const std::vector<std::string> report =
      Report({"--check", "--clock", "2026-12-20T12:00:00"}, m.status);
  // The search resumes just past the last match, which is what enforces the order. A line that is
  // not found leaves `from` where it was, so the lines after it are still looked for and one miss
  // does not fail them all.
  auto from = report.begin();
  for (const std::string& expected : m.lines) {
    const auto found = std::find(from, report.end(), expected);
    EXPECT_NE(found, report.end()) << "missing, or out of order: " << expected;
    if (found != report.end()) from = found + 1;
  }
  // The file is still the one written above. The report is dropped here because `lines` describes
  // the run without --strict; the exit status is checked inside Report.
  Report({"--check", "--strict", "--clock", "2026-12-20T12:00:00"}, m.strict_status);
}

// The outlook's local days are the zone's: one the C library cannot read (it would take it for
// UTC) is a warning, which --strict fails on, as a simulation refuses it and a live server warns.
TEST_F(DevServerTest, CheckWarnsOfATimeZoneTheSystemCannotRead) {
  // This config must draw no warning of its own, or the strict runs under a readable zone could
  // not end with 0 and the zone would not be the only cause of a 1.
  WriteConfig(QuietConfig());
  // One misspelt zone name, one zone written as a rule with its daylight saving dates, and one
  // name from the time zone database. The last two must both pass without a warning.
  const struct {
    const char* tz;
    bool warned;
  } cases[] = {
      {"Europe/Pari", true}, {"CET-1CEST,M3.5.0,M10.5.0/3", false}, {"Europe/Paris", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    for (const bool strict : {false, true}) {
      std::vector<std::string> options = {"--check", "--clock", "2026-12-20T12:00:00"};
      if (strict) options.push_back("--strict");
      auto server = Start(options, {{"TZ", c.tz}});
      // Reads as (strict && c.warned) ? 1 : 0: only the unreadable zone under --strict fails,
      // while without --strict the same warning leaves the status at 0.
      EXPECT_EQ(server->WaitForExit(30s), strict && c.warned ? 1 : 0) << server->Output();
      // The warning is looked for in both modes, so --strict changes the exit status and not what
      // is told.
      EXPECT_EQ(LinesMatching(server->Output(), "^  TZ \"" + std::string(c.tz) +
                                                    "\" names no time zone .* take it for UTC$")
                    .size(),
                c.warned ? 1u : 0u)
          << server->Output();
    }
  }
}

// What overwrites what is read from the plugin run over the coming days, the order within a
// tick included, and told in the units of the tick.
TEST_F(DevServerTest, CheckTellsTheConflictsThePluginRunShows) {
  struct RunCase {
    const char* name;
    std::string config;
    std::string tick_ms;
    std::string line;
  };
  // 3e9 is above the int32 maximum of 2147483647 and is expected to be read as -2147483648. Each
  // day number is at or above that limit, even the 1 the reset writes, so the reset never settles.
  // In the hourly case a tick of 3600000 ms from 12:00 puts the first write at 13:00, and later
  // ticks fall exactly on midnight, where Sunday's 7 gives way to Monday's 1 and then Tuesday's 2.
  for (const RunCase& c : {
           RunCase{"ForcedDayNeverStands",
                   QuietConfig(R"("ForceDay": true, "DayToForce": 100, "FollowWeekCycle": true)"),
                   "1000",
                   "  forceday's 100 never stands: forceweekday writes 7 after it in the same "
                   "tick, at each of its 576 writes"},
           RunCase{"ResetAtEveryCheck",
                   QuietConfig(R"("ResetWhenReachDay": true, "DayToReset": 3e9)"), "1000",
                   "  resetdays writes 1 over the 1 that already stands, 1441 times over the next "
                   "2 d (every 1 min): 1 is itself at or above its limit -2147483648"},
           RunCase{"AnHourlyTick", QuietConfig(R"("FollowWeekCycle": true)"), "3600000",
                   "  forceweekday   writes 7 from 2026-12-20 13:00:00 Sunday; 1 from 2026-12-21 "
                   "00:00:00 Monday; 2 from 2026-12-22 00:00:00 Tuesday, every 1 h"},
       }) {
    SCOPED_TRACE(c.name);
    WriteConfig(c.config);
    auto server = Start({"--check", "--clock", "2026-12-20T12:00:00", "--tick-ms", c.tick_ms},
                        {{"TZ", "UTC0"}});
    // Without --strict these conflicts are only told, so the status stays 0.
    EXPECT_EQ(server->WaitForExit(30s), 0) << server->Output();
    // Exactly one match: a conflict that recurs over the days is summed up in one line, not
    // repeated for each write.
    EXPECT_EQ(LinesMatching(server->Output(), "^" + EndsWith(c.line)).size(), 1u)
        << server->Output();
  }
}

// Little-endian UTF-16 made by hand: the byte order mark FF FE, then each character followed by a
// zero byte, so '{' becomes 7B 00. This holds only while the text is ASCII. The braces build a
// two-character string that keeps the zero, which appending a C string would lose.
const std::string kUtf16 = [] {
  const std::string text = QuietConfig();
  std::string utf16 = "\xFF\xFE";
  for (char c : text) utf16 += std::string{c, '\0'};
  return utf16;
}();

INSTANTIATE_TEST_SUITE_P(
    Files, CheckMistakes,
    ::testing::Values(
        Mistake{"OptionalKeyInOtherLetterCase",
                QuietConfig(R"("FollowMonthdayNumber": true)"),
                0,
                1,
                {"  FollowMonthDayNumber  (absent) read as false", "warnings:",
                 "  \"FollowMonthdayNumber\" differs from FollowMonthDayNumber only in letter "
                 "case, and keys are matched exactly: the plugin ignores it, so "
                 "FollowMonthDayNumber is false and forcemonthday stays off",
                 "  (no policy on: only day.set changes the day number)"}},
        Mistake{"NarrowedLimit",
                QuietConfig(R"("ResetWhenReachDay": true, "DayToReset": 3e9)"),
                0,
                1,
                {"  DayToReset            3e9 is read as -2147483648",
                 "warnings:", "  DayToReset at line 2: the plugin reads 3e9 as -2147483648"}},
        // The plugin takes a boolean for a day number, which an administrator hardly means.
        Mistake{"BooleanDayNumber",
                R"({"ForceDay": true, "DayToForce": true, "FollowWeekCycle": false,
                    "ResetWhenReachDay": false, "DayToReset": 365, "DayToSetWhenReset": 1})",
                0,
                1,
                {"  DayToForce            true is read as 1",
                 "warnings:", "  DayToForce at line 1: the plugin reads true as 1"}},
        Mistake{"WrittenOtherwiseButTheSameNumber",
                R"({"ForceDay": false, "DayToForce": 1e2, "FollowWeekCycle": false,
                    "ResetWhenReachDay": false, "DayToReset": 365.0, "DayToSetWhenReset": 1})",
                0,
                0,
                {"  DayToForce            1e2 is read as 100",
                 "  DayToReset            365.0 is read as 365"}},
        Mistake{"KeyGivenTwice",
                QuietConfig(R"("DayToForce": 9)"),
                0,
                1,
                {"warnings:",
                 "  \"DayToForce\" is given 2 times: the plugin keeps the last, 9 at "
                 "line 2"}},
        Mistake{"MissingComma",
                "{\n  \"ForceDay\": true\n  \"DayToForce\": 3\n}\n",
                1,
                1,
                {"  hint: a comma is missing after the value before it, here:",
                 "    line 2:   \"ForceDay\": true", "                              ^"}},
        Mistake{"CommaAfterTheLastMember",
                "{\"ForceDay\": true,\n}\n",
                1,
                1,
                {"  hint: JSON takes no comma after the last member, here:",
                 "    line 1: {\"ForceDay\": true,", "                             ^"}},
        Mistake{"Comment",
                "// the server's days\n" + QuietConfig(),
                1,
                1,
                {"  hint: JSON has no comments; remove it, or keep the note as a member of its "
                 "own, such as \"Comment\": \"...\", which the plugin ignores"}},
        Mistake{"CapitalFalse",
                "{\"ForceDay\": False}",
                1,
                1,
                {"  hint: JSON writes false in lower case: false, not False"}},
        Mistake{"Utf16",
                kUtf16,
                1,
                1,
                {"  hint: the file is UTF-16 (what a Windows editor saves as \"Unicode\"), and "
                 "the plugin reads UTF-8: save it as UTF-8"}},
        Mistake{"Latin1",
                QuietConfig("\"Motd\": \"Caf\xE9\""),
                1,
                1,
                {"  hint: the file is not UTF-8 (an editor's \"ANSI\" or Latin-1, perhaps), and "
                 "the plugin reads UTF-8: save it as UTF-8"}}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace devserver_test
