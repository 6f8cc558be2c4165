// --simulate: the policies through days of virtual time, as the log, the summary and the
// timeline file tell them.
#include "testing/config_file.h"
#include "tests/devserver/devserver_fixture.h"

#include <signal.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace devserver_test {
namespace {

// One policy write read back from the log. Moves of the game's own counter are logged in other
// words ("the game's day counter moved on to day"), so they never become a Write; tests that need
// them read the timeline file or the summary.
struct Write {
  std::string stamp;  // the simulated local time of the log line
  std::string writer;
  int day;
};

struct Simulation {
  // Empty when the program had not ended within the wait. An empty optional equals no status, so
  // the tests' comparison with 0 fails on a timeout too.
  std::optional<int> status;
  std::string output;
  std::vector<Write> writes;  // the forced updates, in their order

  // The days as they changed: runs of one value count once.
  std::vector<int> Sequence() const {
    // Only neighbours are merged: writes of 7, 7, 1, 1, 7 give 7, 1, 7, so a day that comes back
    // later is seen again. The writer plays no part, which is why a test that cares about it
    // checks it apart.
    std::vector<int> sequence;
    for (const Write& write : writes) {
      if (sequence.empty() || sequence.back() != write.day) sequence.push_back(write.day);
    }
    return sequence;
  }
  std::vector<std::string> LinesMatching(const std::string& pattern) const {
    // The qualification is needed: inside the struct the member of the same name hides the free
    // function, and its one parameter would not take these two arguments.
    return devserver_test::LinesMatching(output, pattern);
  }
};

// Runs the program as a process of its own and turns its log into writes a test can compare. Tests
// that must send input or a signal while the program runs call Start themselves, since Run returns
// only after the wait for its end.
class Simulate : public DevServerTest {
 protected:
  // The program to its end, with a tick of one simulated second and the game's counter off
  // unless `options` say otherwise.
  Simulation Run(const std::vector<std::string>& options, const char* tz = "UTC0") {
    // The defaults stand first, the caller's options after them. Several tests give --tick-ms or
    // --day-seconds again and expect their own value, so the program has to let the later of two
    // win; putting the options in front would undo them.
    std::vector<std::string> args = {"--tick-ms", "1000", "--day-seconds", "0"};
    args.insert(args.end(), options.begin(), options.end());
    // The zone is set for every run, since log stamps, day rows and weekdays all depend on it and
    // would otherwise follow the machine's own.
    auto server = Start(args, {{"TZ", tz}});
    Simulation run;
    // The wait comes before the output is taken, so that the closing lines and the summary are in
    // it.
    run.status = server->WaitForExit(60s);
    run.output = server->Output();
    // Group 1 is the stamp, 2 the day, 3 the writer up to a semicolon or space; a remark after a
    // semicolon is allowed and dropped. A change of the log's wording would leave `writes` empty
    // without an error here, so the tests that use the writes check what they hold.
    static const std::regex update(
        R"(^(\S+ \S+) \[ArkApi\] \[info\] day (-?\d+) by ([^;\s]+)(;.*)?$)");
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) {
      std::smatch match;
      // The whole line has to match, so warnings, errors and other info lines are passed over.
      if (std::regex_match(line, match, update)) {
        // The order of the groups is not that of the fields: the log names the day before the
        // writer, the struct holds the writer before the day.
        run.writes.push_back({match[1], match[3], std::stoi(match[2])});
      }
    }
    return run;
  }

  // A file that is missing or cannot be opened reads as an empty string, not as a failure of its
  // own; a test that compares two files must therefore rule out that both are empty.
  std::string ReadFile(const std::string& name) {
    std::ifstream in(ServerDir() / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// `date` is the start of a stamp, such as "2026-12-21". The result points into run.writes, so the
// Simulation has to outlive it; it is null when that day had no write.
const Write* FirstWriteOn(const Simulation& run, const std::string& date) {
  for (const Write& write : run.writes) {
    if (write.stamp.starts_with(date)) return &write;
  }
  return nullptr;
}

TEST_F(Simulate, AWeekFromSundayNoonFollowsTheWeekdays) {
  WriteConfig(ConfigText(true));
  const Simulation run = Run({"--clock", "2026-12-20T12:00:00", "--simulate", "7d"});
  ASSERT_EQ(run.status, 0) << run.output;
  // Noon to noon over seven days touches eight calendar dates, so Sunday's 7 stands at both ends.
  EXPECT_EQ(run.Sequence(), (std::vector<int>{7, 1, 2, 3, 4, 5, 6, 7}));
  const Write* monday = FirstWriteOn(run, "2026-12-21");
  ASSERT_NE(monday, nullptr);
  // The run starts on a full minute and the policy first acts one tick of a second later, then
  // once a minute. All its writes therefore fall on second 01, the first of a new day at 00:00:01.
  EXPECT_EQ(monday->stamp, "2026-12-21 00:00:01.000");
  EXPECT_EQ(monday->writer, "forceweekday");
  EXPECT_EQ(monday->day, 1);
  EXPECT_EQ(run.LinesMatching("simulated 7d: stopping$").size(), 1u);
  EXPECT_EQ(run.LinesMatching("unloaded plugin").size(), 1u);
}

TEST_F(Simulate, TheSummaryHasARowPerLocalDay) {
  WriteConfig(ConfigText(true));
  const Simulation run = Run({"--clock", "2026-12-20T12:00:00", "--simulate", "7d"});
  ASSERT_EQ(run.status, 0) << run.output;
  // The weekday policy writes once a minute: 12 h x 60 = 720 on the two half days, 24 h x 60 =
  // 1440 on the others. Each row starts with the day the row before ended on, and the first with
  // 1, the day before any write. The text opens with a line break, so the table must begin on a
  // line of its own.
  const std::string summary = R"(
day numbers by local day, 2026-12-20 12:00:00 Sunday +00:00
                       to 2026-12-27 12:00:00 Sunday +00:00:
date       wday  start    end   most changes   week
2026-12-20 Sun       1      7      7       1    720
2026-12-21 Mon       7      1      1       1   1440
2026-12-22 Tue       1      2      2       1   1440
2026-12-23 Wed       2      3      3       1   1440
2026-12-24 Thu       3      4      4       1   1440
2026-12-25 Fri       4      5      5       1   1440
2026-12-26 Sat       5      6      6       1   1440
2026-12-27 Sun       6      7      7       1    720
writes: week = forceweekday
game day: never (--day-seconds 0)
)";
  ASSERT_TRUE(run.output.ends_with(summary)) << run.output.substr(run.output.rfind("\n\n"));
}

TEST_F(Simulate, EachWriterHasAColumnAndQuietDaysARow) {
  // The month-day policy every five minutes, the game's counter every simulated day: in a run
  // of two days and a half the counter's column counts its moves, every day has its row.
  WriteConfig(testing_support::QuietConfig(R"("FollowMonthDayNumber": true)"));
  // Sixty hours from noon on the 30th end at midnight, with the counter due at noon on the 31st
  // and on the 1st. The later --day-seconds replaces Run's 0.
  const Simulation run = Run({"--clock", "2026-12-30T12:00:00", "--simulate", "60h",
                              "--day-seconds", "86400", "--start-day", "50"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.LinesMatching(R"(^date +wday +start +end +most +changes +month +game$)").size(),
            1u);
  // The policy's writes are 12 h x 12 = 144 here and 24 h x 12 = 288 on a full day. The one change
  // is from the start day 50 to 30.
  EXPECT_EQ(run.LinesMatching(R"(^2026-12-30 +Wed +50 +30 +30 +1 +144 +0$)").size(), 1u)
      << run.output;
  // Three changes: midnight's write takes 30 to 31, the counter's move at noon shows 32, and the
  // policy's next write puts 31 back.
  EXPECT_EQ(run.LinesMatching(R"(^2026-12-31 +Thu +30 +31 +31 +3 +288 +1$)").size(), 1u);
  EXPECT_EQ(run.LinesMatching(R"(^2027-01-01 +Fri +31 +1 +1 +3 +288 +1$)").size(), 1u);
  // The run ends at the first instant of 2027-01-02: no row of no length for it.
  EXPECT_TRUE(run.LinesMatching(R"(^2027-01-02 [A-Z])").empty()) << run.output;
}

// The game's counter every two minutes against the weekday policy every minute: what players
// see changes twice every two minutes, while the weekday stands nearly all the time.
TEST_F(Simulate, TheSummarySaysWhatPlayersSee) {
  WriteConfig(ConfigText(true));
  const Simulation run =
      Run({"--clock", "2026-12-20T12:00:00", "--simulate", "3d", "--day-seconds", "120"});
  ASSERT_EQ(run.status, 0) << run.output;
  // Sunday has 359 moves, 12:02 to 23:58, each with its return, and the first write: 2 x 359 + 1 =
  // 719. At Tuesday's midnight the counter goes from 1 to 2 and the policy then writes the same 2,
  // which is no change: 2 x 720 - 1 = 1439. Wednesday includes the run's last instant, 12:00:00,
  // where a 361st move shows 4 with no tick left to take it back; hence an end of 4 while 3 stood
  // longest.
  const std::string summary = R"(
date       wday  start    end   most changes   week   game
2026-12-20 Sun       1      7      7     719    720    359
2026-12-21 Mon       7      1      1    1440   1440    720
2026-12-22 Tue       1      2      2    1439   1440    720
2026-12-23 Wed       2      4      3     720    720    361
writes: week = forceweekday, game = the game's own counter
changes: how often the day players see changed. The game's own counter shows the
         next day every --day-seconds until a policy puts it back a tick later:
         each move and each return counts.
game day: every 2 min (--day-seconds 120)
)";
  ASSERT_TRUE(run.output.ends_with(summary)) << run.output.substr(run.output.rfind("\n\n"));
}

// Samoa crossed the date line at the end of 2011-12-29: the summary has no row for the 30th,
// and its span's ends carry the offsets on either side.
TEST_F(Simulate, ADateTheZoneSkipsHasNoRow) {
  WriteConfig(ConfigText(true));
  // The two days are 48 hours of elapsed time, not two dates: 12 h of the 29th, all of the 31st
  // and 12 h of the 1st. The writes add up to the same, 720 + 1440 + 720 = 2880 minutes.
  const Simulation run =
      Run({"--clock", "2011-12-29T12:00:00", "--simulate", "2d", "--quiet"}, "Pacific/Apia");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string summary = R"(
day numbers by local day, 2011-12-29 12:00:00 Thursday -10:00
                       to 2012-01-01 12:00:00 Sunday +14:00:
date       wday  start    end   most changes   week
2011-12-29 Thu       1      4      4       1    720
2011-12-31 Sat       4      6      6       1   1440
2012-01-01 Sun       6      7      7       1    720
writes: week = forceweekday
game day: never (--day-seconds 0)
)";
  ASSERT_TRUE(run.output.ends_with(summary)) << run.output;
}

TEST_F(Simulate, QuietPrintsOnlyWarningsErrorsAndTheSummary) {
  WriteConfig(testing_support::QuietConfig(
      R"("ForceDay": true, "DayToForce": 100, "FollowWeekCycle": true)"));
  const Simulation run = Run({"--clock", "2026-12-20T23:00:00", "--simulate", "2h", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.output;
  // The whole output is compared, so a single info line would fail this. In each hour forceday
  // writes 12 times and forceweekday 60 times; where they meet, the later write stands and the 100
  // before it is not counted as a change, which leaves one change a day.
  EXPECT_EQ(run.output,
            "2026-12-20 23:00:01.000 [ArkApi] [warning] forceday wrote 100 and forceweekday wrote "
            "7 in the same tick; 7 stands\n"
            "2026-12-21 00:00:01.000 [ArkApi] [warning] forceday wrote 100 and forceweekday wrote "
            "1 in the same tick; 1 stands\n"
            "\n"
            "day numbers by local day, 2026-12-20 23:00:00 Sunday +00:00\n"
            "                       to 2026-12-21 01:00:00 Monday +00:00:\n"
            "date       wday  start    end   most changes  force   week\n"
            "2026-12-20 Sun       1      7      7       1     12     60\n"
            "2026-12-21 Mon       7      1      1       1     12     60\n"
            "writes: force = forceday, week = forceweekday\n"
            "game day: never (--day-seconds 0)\n");
}

TEST_F(Simulate, QuietStillPrintsWhyARunFails) {
  RemoveConfig();
  const Simulation run = Run({"--simulate", "1h", "--quiet"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.LinesMatching(R"(\[error\] failed to load plugin .*Can't open config\.json$)").size(), 1u)
      << run.output;
  EXPECT_EQ(run.LinesMatching(R"(\[error\] simulation not run: the plugin did not load$)").size(),
            1u)
      << run.output;
  // Not even the start of the program may be told at info level, though the run fails.
  EXPECT_TRUE(run.LinesMatching(R"(\[info\])").empty()) << run.output;
}

// Past 2262-04-11 23:47:16 UTC a 64-bit count of nanoseconds since 1970 runs out: the log's
// stamps go on in the right year, and the summary agrees with them.
TEST_F(Simulate, LogStampsAreRightPastTheYear2262) {
  WriteConfig(ConfigText(true));
  // The hour begins before the limit and ends after it, so the stamps have to carry on across it
  // within one run.
  const Simulation run = Run({"--clock", "2262-04-11T23:40", "--simulate", "1h"});
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_FALSE(run.writes.empty()) << run.output;
  // Sixty writes, one a minute from 23:40:01, put the last at 00:39:01 on the next day.
  EXPECT_EQ(run.writes.back().stamp, "2262-04-12 00:39:01.000") << run.output;
  // A signed 64-bit count that overflows wraps round to its lowest value, which lies in the year
  // 1677; a stamp from there would give the overflow away.
  EXPECT_TRUE(LinesMatching(run.output, "^1677-").empty()) << run.output;
}

TEST_F(Simulate, TheChartIsWrittenWhenTheRunEnds) {
  WriteConfig(ConfigText(true));
  const Simulation run = Run({"--clock", "2026-12-20T12:00:00", "--simulate", "7d", "--day-seconds",
                              "120", "--chart", (ServerDir() / "week.svg").string()},
                             "Europe/Paris");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string chart = ReadFile("week.svg");
  EXPECT_TRUE(chart.starts_with(R"(<svg xmlns="http://www.w3.org/2000/svg")"))
      << chart.substr(0, 200);
  EXPECT_TRUE(chart.ends_with("</svg>\n"));
  // The brackets around each text tie it to a whole element, so a longer number or label does not
  // match. The 10,074 changes are the first write, 5,040 moves and 5,039 returns (the last move
  // falls on the run's end), less the six midnights from Tuesday to Sunday where the counter has
  // already reached the weekday the policy then writes: 1 + 5,040 + 5,039 - 6.
  for (const char* text :
       {">Day number players see, Europe/Paris<",
        ">2026-12-20 12:00:00 Sunday +01:00 to 2026-12-27 12:00:00 Sunday +01:00 (7 days); the "
        "game&apos;s day every 2 min (--day-seconds 120)<",
        ">day number players see: 10,074 changes<", ">forceweekday: 10,080 writes<",
        ">game: 5,040 writes<", ">Monday 2026-12-21<"}) {
    EXPECT_NE(chart.find(text), std::string::npos) << text;
  }
}

// The chart draws resetdays' limit as the plugin reads it, learned before the run; with the
// policy off there is none to draw.
TEST_F(Simulate, TheChartDrawsTheResetLimitWhereResetdaysIsOn) {
  // The same two searches serve both rounds: the text must be found when `reset` is true and must
  // be absent when it is false. The second round keeps another policy on, so only the limit's own
  // policy differs.
  for (const bool reset : {true, false}) {
    WriteConfig(testing_support::QuietConfig(
        reset ? R"("ResetWhenReachDay": true, "DayToReset": 40)" : R"("FollowWeekCycle": true)"));
    const Simulation run =
        Run({"--clock", "2026-12-20T12:00:00", "--simulate", "2h", "--day-seconds", "60", "--chart",
             (ServerDir() / "reset.svg").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string chart = ReadFile("reset.svg");
    EXPECT_EQ(chart.find(R"(class="reset-limit")") != std::string::npos, reset) << reset;
    EXPECT_EQ(chart.find(">resetdays&apos; limit: 40<") != std::string::npos, reset) << reset;
  }
}

TEST_F(Simulate, ALiveRunWritesItsChartAtStop) {
  WriteConfig(ConfigText(false));
  const std::string path = (ServerDir() / "live.svg").string();
  auto server = Start({"--chart", path}, {{"TZ", "UTC0"}});
  // The input must end in quit: this run has no simulated end, and without it the wait below would
  // run out.
  server->Send("day.set 42\nquit\n");
  ASSERT_EQ(server->WaitForExit(60s), 0) << server->Output();
  const std::string chart = ReadFile("live.svg");
  EXPECT_TRUE(chart.ends_with("</svg>\n")) << chart;
  EXPECT_NE(chart.find(">console: 1 write<"), std::string::npos) << chart;
  // One change in all, so neither a policy nor the game's counter may show another day while this
  // run lasts.
  EXPECT_NE(chart.find(">day number players see: 1 change<"), std::string::npos) << chart;
}

TEST_F(Simulate, AChartThatCannotBeWrittenEndsTheRunAtOnce) {
  // The folder "no" does not exist, so the file cannot be created whatever rights the tests run
  // with.
  const Simulation run =
      Run({"--simulate", "1h", "--chart", (ServerDir() / "no" / "such.svg").string()});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_EQ(run.LinesMatching(
                   R"(\[error\] --chart: cannot write .*such\.svg: No such file or directory$)")
                .size(),
            1u)
      << run.output;
  // The path has to be tried before the plugin is loaded. The pattern is also a part of "unloaded
  // plugin", so neither line may appear.
  EXPECT_TRUE(run.LinesMatching("loaded plugin").empty());
}

struct MonthDayCase {
  const char* name;
  const char* clock;
  const char* duration;
  // The days in the order they are written, with repeats merged as Sequence does.
  std::vector<int> sequence;
};

class MonthDays : public Simulate, public ::testing::WithParamInterface<MonthDayCase> {};

TEST_P(MonthDays, FollowTheCalendar) {
  WriteConfig(testing_support::QuietConfig(R"("FollowMonthDayNumber": true)"));
  const Simulation run = Run({"--clock", GetParam().clock, "--simulate", GetParam().duration});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.Sequence(), GetParam().sequence);
  for (const Write& write : run.writes) EXPECT_EQ(write.writer, "forcemonthday");
}

// Each run starts at noon and ends at noon, half a day into its last date, so that date has writes
// too. From 2028-02-27, three days lead to March 1 by way of the 29th: 27, 28, 29, 1. In 2027 two
// days reach March 1 without it.
INSTANTIATE_TEST_SUITE_P(
    Calendar, MonthDays,
    ::testing::Values(MonthDayCase{"ThirtyDayMonth", "2026-04-29T12:00:00", "3d", {29, 30, 1, 2}},
                      MonthDayCase{
                          "LeapYearFebruary", "2028-02-27T12:00:00", "3d", {27, 28, 29, 1}},
                      MonthDayCase{"PlainFebruary", "2027-02-27T12:00:00", "2d", {27, 28, 1}},
                      MonthDayCase{"YearEnd", "2026-12-30T12:00:00", "3d", {30, 31, 1, 2}}),
    [](const auto& test) { return test.param.name; });

TEST_F(Simulate, TheResetPolicyWrapsTheGamesCounter) {
  WriteConfig(testing_support::QuietConfig(
      R"("ResetWhenReachDay": true, "DayToReset": 5, "DayToSetWhenReset": 1)"));
  const Simulation run =
      Run({"--clock", "2026-12-20T12:00:00", "--simulate", "10m", "--day-seconds", "60",
           "--timeline", (ServerDir() / "reset.csv").string()});
  ASSERT_EQ(run.status, 0) << run.output;
  // The counter moves on every minute; the policy, which looks a second after it, takes 5 back
  // to 1.
  EXPECT_EQ(run.LinesMatching("the game's day counter moved on to day").size(), 10u);
  // The policy has a row only where it found 5. Each time the counter goes on from the 1 it wrote,
  // so the next 5 comes four moves later, at 12:08.
  EXPECT_EQ(ReadFile("reset.csv"),
            "local_time,writer,day_number\n"
            "2026-12-20 12:01:00.000+00:00,game,2\n"
            "2026-12-20 12:02:00.000+00:00,game,3\n"
            "2026-12-20 12:03:00.000+00:00,game,4\n"
            "2026-12-20 12:04:00.000+00:00,game,5\n"
            "2026-12-20 12:04:01.000+00:00,resetdays,1\n"
            "2026-12-20 12:05:00.000+00:00,game,2\n"
            "2026-12-20 12:06:00.000+00:00,game,3\n"
            "2026-12-20 12:07:00.000+00:00,game,4\n"
            "2026-12-20 12:08:00.000+00:00,game,5\n"
            "2026-12-20 12:08:01.000+00:00,resetdays,1\n"
            "2026-12-20 12:09:00.000+00:00,game,2\n"
            "2026-12-20 12:10:00.000+00:00,game,3\n");
}

TEST_F(Simulate, TheTimelineHasEveryWriteWithItsWriter) {
  WriteConfig(ConfigText(true));
  const Simulation run = Run({"--clock", "2026-12-20T23:58:00", "--simulate", "3m", "--day-seconds",
                              "60", "--timeline", (ServerDir() / "timeline.csv").string()});
  ASSERT_EQ(run.status, 0) << run.output;
  // The counter adds one to whatever day stands, not to a count of its own: 7 becomes 8 before
  // midnight, and after Monday's write 1 becomes 2. Where both act in the same minute its row
  // comes first, a second ahead of the policy's.
  EXPECT_EQ(ReadFile("timeline.csv"),
            "local_time,writer,day_number\n"
            "2026-12-20 23:58:01.000+00:00,forceweekday,7\n"
            "2026-12-20 23:59:00.000+00:00,game,8\n"
            "2026-12-20 23:59:01.000+00:00,forceweekday,7\n"
            "2026-12-21 00:00:00.000+00:00,game,8\n"
            "2026-12-21 00:00:01.000+00:00,forceweekday,1\n"
            "2026-12-21 00:01:00.000+00:00,game,2\n");
}

// A preview of the game's own counter alone is no preview of the configuration.
TEST_F(Simulate, APluginThatDoesNotLoadFailsTheRun) {
  RemoveConfig();
  const Simulation run = Run({"--simulate", "1h"});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_EQ(run.LinesMatching("Can't open config.json$").size(), 1u) << run.output;
  EXPECT_EQ(run.LinesMatching("\\[error\\] simulation not run: the plugin did not load$").size(),
            1u)
      << run.output;
  EXPECT_TRUE(run.LinesMatching("^day numbers by local day").empty());
}

TEST_F(Simulate, ATimelineThatCannotBeWrittenEndsTheRunAtOnce) {
  const Simulation run =
      Run({"--simulate", "1h", "--timeline", (ServerDir() / "no" / "such.csv").string()});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_EQ(run.LinesMatching(
                   "\\[error\\] --timeline: cannot write .*such\\.csv: No such file or directory$")
                .size(),
            1u)
      << run.output;
  EXPECT_TRUE(run.LinesMatching("loaded plugin").empty());
}

TEST_F(Simulate, ATimelineThatCannotBeWrittenEndsTheRunAtItsFirstFlush) {
  WriteConfig(ConfigText(true));
  // A device that takes no byte: the rows are flushed after each batch of 32768 ticks (here
  // 9 h 6 min 8 s of them), and the first flush fails and says why; no tick runs after it.
  const Simulation run =
      Run({"--clock", "2026-12-20T12:00:00", "--simulate", "7d", "--timeline", "/dev/full"});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_EQ(run.LinesMatching(R"(^2026-12-20 21:06:08\.000 \[ArkApi\] \[error\] --timeline: )"
                              R"(cannot write /dev/full: No space left on device$)")
                .size(),
            1u)
      << run.output;
  ASSERT_FALSE(run.writes.empty());
  // Comparing the stamps as text is enough: they have a fixed width and run from year to
  // millisecond.
  EXPECT_LE(run.writes.back().stamp, "2026-12-20 21:06:08.000");
  // The failure still takes the orderly way out: the plugin is unloaded and the summary of the
  // part that ran is printed, with the cut named at its end.
  EXPECT_EQ(run.LinesMatching("unloaded plugin").size(), 1u);
  EXPECT_EQ(run.LinesMatching("^day numbers by local day").size(), 1u);
  EXPECT_TRUE(
      run.output.ends_with("simulation cut short by a timeline write that failed\n"
                           "  at 2026-12-20 21:06:08 Sunday +00:00,\n"
                           "  before its end at 2026-12-27 12:00:00 Sunday +00:00\n"))
      << run.output;
}

TEST_F(Simulate, WritersThatOverwriteOneAnotherAreNamedOncePerPattern) {
  WriteConfig(testing_support::QuietConfig(
      R"("ForceDay": true, "DayToForce": 100, "FollowWeekCycle": true)"));
  // Both act together every five minutes, two hours long, across midnight.
  const Simulation run = Run({"--clock", "2026-12-20T23:00:00", "--simulate", "2h"});
  ASSERT_EQ(run.status, 0) << run.output;
  // The two writers meet 24 times, 12 in each hour, yet only two lines appear. At midnight the
  // weekday goes from 7 to 1, which makes a new pattern and so a second warning.
  EXPECT_EQ(run.LinesMatching(" in the same tick").size(), 2u) << run.output;
  EXPECT_EQ(
      run.LinesMatching(R"(^2026-12-20 23:00:01\.000 \[ArkApi\] \[warning\] forceday wrote 100 )"
                        R"(and forceweekday wrote 7 in the same tick; 7 stands$)")
          .size(),
      1u);
  EXPECT_EQ(
      run.LinesMatching(R"(^2026-12-21 00:00:01\.000 \[ArkApi\] \[warning\] forceday wrote 100 )"
                        R"(and forceweekday wrote 1 in the same tick; 1 stands$)")
          .size(),
      1u);
}

TEST_F(Simulate, TwoRunsPrintTheSameBytes) {
  WriteConfig(
      testing_support::QuietConfig(R"("ForceDay": true, "DayToForce": 3, "FollowWeekCycle": true,
                        "ResetWhenReachDay": true, "DayToReset": 4, "FollowMonthDayNumber": true)"));
  const std::vector<std::string> options = {
      "--clock", "2026-12-30T20:00:00", "--simulate", "2d", "--tick-ms",
      "250",     "--day-seconds",       "120"};
  // The runs differ in the timeline's path alone, so that path must not show up in the output, or
  // the comparison below would fail.
  std::vector<std::string> first = options, second = options;
  first.insert(first.end(), {"--timeline", (ServerDir() / "first.csv").string()});
  second.insert(second.end(), {"--timeline", (ServerDir() / "second.csv").string()});
  const Simulation one = Run(first, "EST5EDT,M3.2.0,M11.1.0");
  const Simulation two = Run(second, "EST5EDT,M3.2.0,M11.1.0");
  ASSERT_EQ(one.status, 0) << one.output;
  ASSERT_EQ(two.status, 0) << two.output;
  // Keeps the comparison from passing on two runs that did next to nothing.
  EXPECT_GT(one.writes.size(), 1000u);
  // Compared as a bool, so a mismatch does not print both long outputs in full.
  EXPECT_TRUE(one.output == two.output);
  // Two files that were never written would both read as empty and so count as equal.
  EXPECT_FALSE(ReadFile("first.csv").empty());
  EXPECT_TRUE(ReadFile("first.csv") == ReadFile("second.csv"));
}

struct SummerTimeCase {
  const char* name;
  const char* clock;
  const char* date;         // of the change
  const char* summary_row;  // that day's, as a regex
  // This goes into a regex as it stands, so a full stop that is meant literally must be escaped.
  const char* stamp;        // the start of a log line's stamp around the change
  std::size_t lines;        // of the weekday policy's writes with that stamp
};

class SummerTime : public Simulate, public ::testing::WithParamInterface<SummerTimeCase> {};

// A day of 23 or 25 hours: the weekday policy writes once a minute of it, and the log's
// stamps follow the zone's clock across the change.
TEST_P(SummerTime, StampsAndDaysFollowTheZone) {
  WriteConfig(ConfigText(true));
  // The zone is given as a rule, the second Sunday of March and the first of November, so the test
  // does not lean on the system's zone files. Two days from noon hold the whole day of the change.
  const Simulation run =
      Run({"--clock", GetParam().clock, "--simulate", "2d"}, "EST5EDT,M3.2.0,M11.1.0");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.LinesMatching(GetParam().summary_row).size(), 1u) << run.output;
  const Write* change_day = FirstWriteOn(run, GetParam().date);
  ASSERT_NE(change_day, nullptr);
  EXPECT_EQ(change_day->stamp, std::string(GetParam().date) + " 00:00:01.000");
  EXPECT_EQ(run.LinesMatching(std::string("^") + GetParam().stamp +
                              R"(.* \[ArkApi\] \[info\] day 7 by forceweekday$)")
                .size(),
            GetParam().lines);
}

// The write counts show the length of the day: 23 h x 60 = 1380 and 25 h x 60 = 1500. In autumn
// 01:30:01 comes once in summer time and once an hour later in winter time, hence two lines.
INSTANTIATE_TEST_SUITE_P(
    Changes, SummerTime,
    ::testing::Values(
        // 02:00 becomes 03:00 on the second Sunday of March: no such hour.
        SummerTimeCase{"SpringForward", "2026-03-07T12:00:00", "2026-03-08",
                       R"(^2026-03-08 +Sun +6 +7 +7 +1 +1380$)", "2026-03-08 02:", 0},
        // 02:00 becomes 01:00 again on the first Sunday of November: that hour twice.
        SummerTimeCase{"FallBack", "2026-10-31T12:00:00", "2026-11-01",
                       R"(^2026-11-01 +Sun +6 +7 +7 +1 +1500$)", R"(2026-11-01 01:30:01\.000)", 2}),
    [](const auto& test) { return test.param.name; });

// The hour that repeats when summer time ends: each stamp of the timeline, and each end of the
// summary's span, still names one instant.
TEST_F(Simulate, TheRepeatedHourKeepsItsOffset) {
  WriteConfig(ConfigText(true));
  // Ticks of a minute put the policy's rows on full minutes. With the counter off there is one
  // writer, so no two rows share an instant and a repeated stamp can only come from the clock.
  const Simulation run =
      Run({"--clock", "2026-11-01T00:30:00", "--simulate", "2h", "--tick-ms", "60000",
           "--day-seconds", "0", "--timeline", (ServerDir() / "fallback.csv").string()},
          "EST5EDT,M3.2.0,M11.1.0");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("\nday numbers by local day, 2026-11-01 00:30:00 Sunday -04:00\n"
                            "                       to 2026-11-01 01:30:00 Sunday -05:00:\n"),
            std::string::npos)
      << run.output;
  const std::string timeline = ReadFile("fallback.csv");
  EXPECT_NE(timeline.find("\n2026-11-01 01:30:00.000-04:00,forceweekday,7\n"), std::string::npos);
  EXPECT_NE(timeline.find("\n2026-11-01 01:30:00.000-05:00,forceweekday,7\n"), std::string::npos);
  std::istringstream lines(timeline);
  std::set<std::string> stamps;
  int rows = 0;
  // The header line is counted like the rest; its first field is unlike any stamp, so it adds one
  // to both sides.
  for (std::string line; std::getline(lines, line); ++rows) {
    stamps.insert(line.substr(0, line.find(',')));
  }
  // Without the offset, 01:30:00.000 would stand for two instants and the set would be smaller
  // than the number of rows.
  EXPECT_EQ(stamps.size(), static_cast<std::size_t>(rows)) << timeline;
}

TEST_F(Simulate, ASignalStopsALongRunWithTheSummarySoFar) {
  WriteConfig(ConfigText(true));
  // A hundred years of one-second ticks leave the signal ample time to arrive mid-run.
  auto server =
      Start({"--tick-ms", "1000", "--clock", "2026-12-20T12:00:00", "--simulate", "36500d"},
            {{"TZ", "UTC0"}});
  // Past Monday, whose row is then whole.
  ASSERT_TRUE(server->WaitForLine("\\] day 2 by ", 30s)) << server->Output();
  server->Signal(SIGTERM);
  // A run cut short does not pass for a whole one.
  EXPECT_EQ(server->WaitForExit(60s), 128 + SIGTERM);
  EXPECT_TRUE(server->WaitForLine(EndsWith("signal 15: stopping"))) << server->Errors();
  EXPECT_TRUE(server->WaitForLine("unloaded plugin"));
  EXPECT_TRUE(
      server->WaitForLine(R"(^day numbers by local day, 2026-12-20 12:00:00 Sunday \+00:00$)"));
  // The 720 moves come from the program's default for --day-seconds, as this run does not set it;
  // the row equals that of a Monday with a move every two minutes.
  EXPECT_TRUE(server->WaitForLine(R"(^2026-12-21 Mon +7 +1 +1 +1440 +1440 +720$)"));
  // The moment of the cut depends on how fast the machine is, so only its form is checked.
  EXPECT_TRUE(server->WaitForLine(R"(^simulation cut short by signal 15 at \d{4}-.*,$)"))
      << server->Output();
  // A full century from 2026-12-20 has 36524 days, with 24 leap days since 2100 has none; 36500
  // days therefore end 24 days short of 2126-12-20.
  EXPECT_TRUE(server->WaitForLine(R"(^  before its end at 2126-11-26 12:00:00 Tuesday \+00:00$)"))
      << server->Output();
}

TEST_F(Simulate, NeitherConsoleNorRconIsRead) {
  WriteConfig(ConfigText(true));
  // With a port and a password given, only the simulation itself is left as a reason for RCON not
  // to listen.
  auto server = Start({"--simulate", "1h", "--rcon-port", "0"},
                      {{"HOROLANE_RCON_PASSWORD", kPassword}, {"TZ", "UTC0"}});
  server->Send("day.set 42\nquit\n");
  EXPECT_EQ(server->WaitForExit(60s), 0) << server->Output();
  const std::string output = server->Output();
  EXPECT_NE(output.find("console input and RCON are not read"), std::string::npos) << output;
  EXPECT_EQ(output.find("RCON listening"), std::string::npos) << output;
  // The log names each write this way, so a console command that had been carried out would show
  // here. The exit status proves nothing of the kind, as a quit that was read might end the run
  // with 0 as well.
  EXPECT_EQ(output.find("] day 42 by "), std::string::npos) << output;
}

}  // namespace
}  // namespace devserver_test
