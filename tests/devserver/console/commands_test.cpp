// --commands: console commands at simulated local times, as the timeline records their writes,
// and a script with a line that cannot be read refused before the run.
#include "testing/config_file.h"
#include "tests/devserver/devserver_fixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace devserver_test {
namespace {

class Commands : public DevServerTest {
 protected:
  struct Run {
    std::optional<int> status;
    std::string output;
  };

  // A day from Sunday noon (UTC), a tick every simulated minute, the game's counter off.
  Run Simulate(const std::string& script, const std::vector<std::string>& extra = {}) {
    std::ofstream(ServerDir() / "events.txt") << script;
    std::vector<std::string> args = {"--clock",       "2026-12-20T12:00:00",
                                     "--simulate",    "1d",
                                     "--tick-ms",     "60000",
                                     "--day-seconds", "0",
                                     "--commands",    (ServerDir() / "events.txt").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    auto server = Start(args, {{"TZ", "UTC0"}});
    Run run;
    run.status = server->WaitForExit(60s);
    run.output = server->Output();
    return run;
  }

  std::vector<std::string> TimelineRows(const std::string& writer) {
    std::ifstream in(ServerDir() / "timeline.csv");
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) {
      if (line.find("," + writer + ",") != std::string::npos) rows.push_back(line);
    }
    return rows;
  }
};

TEST_F(Commands, RunAtTheirSimulatedTimesAndWriteAsTheConsole) {
  WriteConfig(ConfigText(true));
  // Out of order, between ticks, at a tick, at the start, with comments and blank lines.
  const Run run = Simulate(
      "# Christmas comes early\n"
      "\n"
      "2026-12-20 18:00:30 day.set 42\r\n"
      "  # the weekday policy takes it back within the minute\n"
      "2026-12-20T12:00 day.set 9\n"
      "2026-12-20T20:00:00 status\n"
      "2026-12-20T20:00:00 DAY.SET 43\n",
      {"--timeline", (ServerDir() / "timeline.csv").string()});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(TimelineRows("console"), (std::vector<std::string>{
                                         "2026-12-20 12:00:00.000+00:00,console,9",
                                         "2026-12-20 18:00:30.000+00:00,console,42",
                                         "2026-12-20 20:00:00.000+00:00,console,43",
                                     }));
  // The policy's next write after each is at its own next tick.
  const std::vector<std::string> weekday = TimelineRows("forceweekday");
  EXPECT_NE(
      std::find(weekday.begin(), weekday.end(), "2026-12-20 18:01:00.000+00:00,forceweekday,7"),
      weekday.end());
  EXPECT_EQ(
      LinesMatching(run.output, R"(^2026-12-20 20:00:00\.000 \[ArkApi\] \[info\] day number: 7$)")
          .size(),
      1u)
      << run.output;
  EXPECT_EQ(LinesMatching(run.output, R"(\[info\] --commands line 3: day\.set 42$)").size(), 1u);
}

// The chart of a run whose clock jumps hatches the time it skipped, from the jump's instant.
TEST_F(Commands, AClockJumpIsHatchedOnTheChart) {
  WriteConfig(ConfigText(true));
  const std::string chart = (ServerDir() / "jump.svg").string();
  const Run run = Simulate("2026-12-20T13:00 clock 2026-12-21T01:00\n", {"--chart", chart});
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream in(chart);
  const std::string svg(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(svg.find(R"(class="clock-jumps")"), std::string::npos);
  EXPECT_NE(svg.find("the clock jumped from 2026-12-20 13:00:00 Sunday +00:00 to 2026-12-21 "
                     "01:00:00 Monday +00:00"),
            std::string::npos);
}

// The ticks left go on from where `clock` set the clock; a step back is refused, since the
// summary, the timeline and the chart run in the order of the ticks.
TEST_F(Commands, AClockForwardMovesTheTicksThatAreLeftAndOneBackIsRefused) {
  WriteConfig(ConfigText(true));
  const Run run = Simulate(
      "2026-12-20T13:00 clock 2026-12-21T01:00\n"
      "2026-12-21T02:00 clock 2026-12-20T15:00\n",
      {"--timeline", (ServerDir() / "timeline.csv").string()});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> weekday = TimelineRows("forceweekday");
  EXPECT_NE(
      std::find(weekday.begin(), weekday.end(), "2026-12-20 12:59:00.000+00:00,forceweekday,7"),
      weekday.end());
  // The next tick reads the new time, a Monday; the ticks go on a period apart from there.
  EXPECT_NE(
      std::find(weekday.begin(), weekday.end(), "2026-12-21 01:00:00.000+00:00,forceweekday,1"),
      weekday.end());
  EXPECT_NE(
      std::find(weekday.begin(), weekday.end(), "2026-12-21 13:01:00.000+00:00,forceweekday,1"),
      weekday.end());
  EXPECT_EQ(std::count_if(weekday.begin(), weekday.end(),
                          [](const std::string& row) {
                            return row.starts_with("2026-12-20 13:") ||
                                   row.starts_with("2026-12-20 15:");
                          }),
            0);
  EXPECT_EQ(LinesMatching(run.output, R"(clock set to 2026-12-21 01:00:00 .*: moved forward 12 h)")
                .size(),
            1u)
      << run.output;
  EXPECT_EQ(LinesMatching(run.output, R"(\[warning\] clock: in virtual time the clock moves )"
                                      R"(forward only)")
                .size(),
            1u)
      << run.output;
}

// Worked out by hand: at 12:10:30 the clock jumps to 18:00, which the next tick reads. The
// command at 15:00 that the jump passed over runs before that tick, at the clock's reading,
// then the one at 18:00; the weekday policy, last at 12:10, writes at the tick after them.
TEST_F(Commands, AfterAClockJumpTheNextTickReadsTheNewTimeAndPassedCommandsRunBeforeIt) {
  WriteConfig(ConfigText(true));
  const Run run = Simulate(
      "2026-12-20T12:10:30 clock 2026-12-20T18:00:00\n"
      "2026-12-20T15:00:00 day.set 42\n"
      "2026-12-20T18:00:00 day.set 43\n",
      {"--timeline", (ServerDir() / "timeline.csv").string()});
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream in(ServerDir() / "timeline.csv");
  std::vector<std::string> around;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("2026-12-20 12:1") || line.starts_with("2026-12-20 18:0")) {
      around.push_back(line);
    }
  }
  EXPECT_EQ(around, (std::vector<std::string>{
                        "2026-12-20 12:10:00.000+00:00,forceweekday,7",
                        "2026-12-20 18:00:00.000+00:00,console,42",
                        "2026-12-20 18:00:00.000+00:00,console,43",
                        "2026-12-20 18:00:00.000+00:00,forceweekday,7",
                        "2026-12-20 18:01:00.000+00:00,forceweekday,7",
                        "2026-12-20 18:02:00.000+00:00,forceweekday,7",
                        "2026-12-20 18:03:00.000+00:00,forceweekday,7",
                        "2026-12-20 18:04:00.000+00:00,forceweekday,7",
                        "2026-12-20 18:05:00.000+00:00,forceweekday,7",
                        "2026-12-20 18:06:00.000+00:00,forceweekday,7",
                        "2026-12-20 18:07:00.000+00:00,forceweekday,7",
                        "2026-12-20 18:08:00.000+00:00,forceweekday,7",
                        "2026-12-20 18:09:00.000+00:00,forceweekday,7",
                    }));
}

TEST_F(Commands, AReloadStartsThePoliciesAfreshAtItsTime) {
  WriteConfig(testing_support::QuietConfig(R"("ForceDay": true, "DayToForce": 5)"));
  const Run run = Simulate("2026-12-20T13:03 reload\n",
                           {"--timeline", (ServerDir() / "timeline.csv").string()});
  ASSERT_EQ(run.status, 0) << run.output;
  // Every five minutes from 12:01, until the new load's first call, the tick at the reload's
  // own instant; from there on five minutes from 13:03.
  const std::vector<std::string> rows = TimelineRows("forceday");
  ASSERT_GT(rows.size(), 16u);
  EXPECT_EQ(
      std::vector<std::string>(rows.begin() + 12, rows.begin() + 16),
      (std::vector<std::string>{
          "2026-12-20 13:01:00.000+00:00,forceday,5", "2026-12-20 13:03:00.000+00:00,forceday,5",
          "2026-12-20 13:08:00.000+00:00,forceday,5", "2026-12-20 13:13:00.000+00:00,forceday,5"}));
  EXPECT_EQ(LinesMatching(run.output, R"(^2026-12-20 13:03:00\.000 .*\] unloaded plugin )").size(),
            1u)
      << run.output;
}

struct BadScript {
  const char* name;
  std::string script;
  std::string error;  // what the refusal says after the file's name
};

class BadScripts : public Commands, public ::testing::WithParamInterface<BadScript> {};

TEST_P(BadScripts, RefuseTheRunBeforeItStartsWithTheLineNumber) {
  const Run run = Simulate(GetParam().script);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_EQ(LinesMatching(run.output, "\\[error\\] --commands .*events\\.txt: " +
                                          EndsWith(GetParam().error + "; simulation not run"))
                .size(),
            1u)
      << run.output;
  EXPECT_TRUE(LinesMatching(run.output, "loaded plugin").empty()) << run.output;
  EXPECT_TRUE(LinesMatching(run.output, R"(\] day -?\d+ by )").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadScripts,
    ::testing::Values(
        BadScript{"NoTime", "# fine\n2026-12-20T13:00 status\nday.set 5\n",
                  "line 3: does not begin with a local date and time such as 2026-12-24T18:00:00"},
        BadScript{"NoSuchDate", "2027-02-30T10:00 day.set 5\n",
                  "line 1: 2027-02-30 does not exist: February 2027 has 28 days"},
        BadScript{"NoSuchDateWrittenWithASpace", "2028-02-30 10:00:30 status\n",
                  "line 1: 2028-02-30 does not exist: February 2028 has 29 days"},
        BadScript{"NoThirtyFirstOfApril", "2026-04-31T10:00 status\n",
                  "line 1: 2026-04-31 does not exist: April 2026 has 30 days"},
        BadScript{"NoCommand", "\n\n2026-12-20T13:00   \n", "line 3: no command after the time"},
        BadScript{"BeforeTheStart", "2026-12-20T13:00 status\n2026-12-20T11:59:59 status\n",
                  "line 2: 2026-12-20 11:59:59 Sunday is outside the simulated span, 2026-12-20 "
                  "12:00:00 Sunday to 2026-12-21 12:00:00 Monday"},
        BadScript{"AfterTheEnd", "2026-12-21T12:00:01 status\n",
                  "line 1: 2026-12-21 12:00:01 Monday is outside the simulated span, 2026-12-20 "
                  "12:00:00 Sunday to 2026-12-21 12:00:00 Monday"},
        BadScript{"NotUtf8", "2026-12-20T13:00 day.set \xff\n", "line 1: not UTF-8 text"},
        // Run whole before, where the same line typed at the console was cut.
        BadScript{"CommandPastTheConsolesBound",
                  "2026-12-20T13:00 day.set" + std::string(4085, ' ') + "12345\n",
                  "line 1: the command is longer than 4096 bytes, the console's bound"},
        BadScript{"LineWithoutEnd", "# fine\n2026-12-20T13:00 status " + std::string(70000, 'x'),
                  "line 2: longer than 65536 bytes: the file is read no further"}),
    [](const auto& test) { return test.param.name; });

// As config.json may, a file saved by an editor that writes UTF-8's byte-order mark.
TEST_F(Commands, AByteOrderMarkAtTheHeadIsSkipped) {
  const Run run = Simulate(
      "\xEF\xBB\xBF"
      "2026-12-20T13:00 day.set 5\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(LinesMatching(run.output, R"(\] day 5 by console)").size(), 1u) << run.output;
}

TEST_F(Commands, AFileWithoutEndIsReadNoFurtherThanItsBound) {
  auto server = Start({"--simulate", "1h", "--commands", "/dev/zero"});
  EXPECT_EQ(server->WaitForExit(10s), 1) << server->Output();
  EXPECT_EQ(
      LinesMatching(server->Output(),
                    EndsWith("--commands /dev/zero: line 1: longer than 65536 bytes: the file "
                             "is read no further; simulation not run"))
          .size(),
      1u)
      << server->Output();
}

TEST_F(Commands, AFileThatCannotBeReadRefusesTheRun) {
  auto server = Start({"--simulate", "1h", "--commands", (ServerDir() / "none.txt").string()});
  EXPECT_EQ(server->WaitForExit(60s), 1) << server->Output();
  EXPECT_EQ(LinesMatching(server->Output(),
                          EndsWith("none.txt: No such file or directory; simulation not run"))
                .size(),
            1u)
      << server->Output();
}

TEST_F(Commands, NeedASimulation) {
  auto server = Start({"--commands", (ServerDir() / "none.txt").string()});
  EXPECT_NE(server->WaitForExit(), 0);
  EXPECT_NE(server->Errors().find("--commands requires --simulate"), std::string::npos)
      << server->Errors() << server->Output();
}

}  // namespace
}  // namespace devserver_test
