// The console on standard input, driven as an administrator would drive it.
#include "testing/config_file.h"
#include "tests/devserver/devserver_fixture.h"

#include <signal.h>

namespace devserver_test {
namespace {

// Runs the server as a process of its own, writes lines to its standard input and looks for the
// answers in its output, so that a check passes through the console, the plugin and the log
// together. The Line cases send one line each to a fresh server; the Console tests take the runs
// of several steps: status, reload, and the ways a run ends. Except for the QUIT test, input is
// sent only after the output shows how the load went. A test that ends the run also checks the
// exit status, 0 for an orderly stop.
class Console : public DevServerTest {};

struct LineCase {
  const char* name;
  // Sent with one "\n" added, so a case holds no line feed of its own; WindowsLineEnd keeps its
  // "\r" to make the pair.
  const char* line;
  std::string expected;  // a regex for a line of the output
};

class Line : public DevServerTest, public ::testing::WithParamInterface<LineCase> {};

// A server for each case: a day written by one can't pass for the answer to another.
TEST_P(Line, GetsItsAnswer) {
  auto server = Start();
  ASSERT_TRUE(server->WaitForLine("loaded plugin")) << server->Output();
  server->Send(std::string(GetParam().line) + "\n");
  EXPECT_TRUE(server->WaitForLine(GetParam().expected)) << server->Output();
}

// Bare patterns are regexes, hence the escaped dots and brackets; the texts given to EndsWith are
// written plain. In "\\] day 5 by " both ends matter: the bracket closes the log's prefix, so day
// 15 does not match, and " by " follows the number at once, so day 50 does not either.
INSTANTIATE_TEST_SUITE_P(
    Lines, Line,
    ::testing::Values(
        LineCase{"DaySet", "day.set 42", "\\] day 42 by "},
        LineCase{"CaseInsensitive", "DAY.Set 9", "\\] day 9 by "},
        LineCase{"LeadingSpaces", "   day.set 5", "\\] day 5 by "},
        LineCase{"WindowsLineEnd", "day.set 6\r", "\\] day 6 by "},
        // Overlong forms of "4" and "2" are no digits: the plugin is handed what the log shows.
        LineCase{"OverlongDigits", "day.set \xC0\xB4\xC0\xB2", "\\] day 0 by console"},
        LineCase{"DaySetSaysWhatComesNext", "day.set 5",
                 EndsWith("[info] day 5 by console; no policy is on: it stands")},
        LineCase{"DaySetWithoutANumber", "day.set",
                 EndsWith("[warning] day.set without a number after a space: the plugin writes "
                          "nothing (day.set N sets day N)")},
        LineCase{"DaySetOfAWord", "day.set abc",
                 EndsWith("[warning] day.set abc: the plugin reads this as 0")},
        LineCase{"HelpOfOneCommand", "help day.set", R"(\[info\] day\.set N +the plugin's: )"},
        // Before: "no command".
        LineCase{"HelpOfOneCommandWithMoreWords", "help status extra args",
                 R"(\[info\] status +the day number)"},
        LineCase{"HelpOfNoCommand", "help fly",
                 R"(\[warning\] help: no command "fly"; commands: )"},
        LineCase{
            "Unknown", "teleport home",
            EndsWith(
                "unknown command \"teleport\"; commands: help, status, clock, reload, rcon, quit, "
                "day.set")},
        LineCase{"Help", "help", R"(day\.set N +the plugin's: set the game's day number to N)"},
        LineCase{"HelpAnyCase", "HeLP", R"(reload +unload the plugin and load it again)"},
        LineCase{"HelpNamesClock", "help",
                 R"(^\S+ \S+ \[ArkApi\] \[info\] clock TIME +set the plugin's clock)"},
        LineCase{"ClockWithoutATime", "clock tomorrow",
                 EndsWith("clock: \"tomorrow\" is not a local date and time such as "
                          "2026-12-20T23:59:30")}),
    [](const auto& test) { return test.param.name; });

TEST_F(Console, ALineRunsAsSoonAsItArrivesNotAtTheNextTick) {
  // 3,600,000 ms is an hour between ticks: a line held for the next tick would get no answer while
  // the test waits.
  auto server = Start({"--tick-ms", "3600000"});
  ASSERT_TRUE(server->WaitForLine("loaded plugin")) << server->Output();
  server->Send("day.set 42\n");
  EXPECT_TRUE(server->WaitForLine("\\] day 42 by ")) << server->Output();
}

TEST_F(Console, StatusTellsDayTimeCommandsPoliciesAndWithVerboseLiveBlocks) {
  // A reset policy that has nothing to do below day 365, so the start day stands.
  WriteConfig(testing_support::QuietConfig(R"("ResetWhenReachDay": true)"));
  // At speed 0.001 the simulated clock gains one second in 1,000 real ones, so it still reads
  // 08:30:00 when status is asked, however slow the start. TZ makes the local time the same on
  // every machine.
  auto server =
      Start({"--start-day", "5", "--clock", "2026-12-16T08:30:00", "--speed", "0.001", "--verbose"},
            {{"TZ", "UTC0"}});
  ASSERT_TRUE(server->WaitForLine("loaded plugin")) << server->Output();
  server->Send("status\n");
  EXPECT_TRUE(server->WaitForLine(EndsWith("day number: 5")));
  EXPECT_TRUE(
      server->WaitForLine(R"(local time: 2026-12-16 08:30:00 Wednesday \(clock speed x0\.001\)$)"));
  EXPECT_TRUE(server->WaitForLine("plugin: loaded from .*libHorolane"));
  EXPECT_TRUE(server->WaitForLine(EndsWith("console commands: day.set")));
  EXPECT_TRUE(server->WaitForLine(EndsWith("rcon commands: day.set")));
  EXPECT_TRUE(server->WaitForLine("policies: resetdays checks at "));
  // At rest the count is zero: a block of the game's allocator that the load or the commands took
  // and did not give back would show here.
  EXPECT_TRUE(server->WaitForLine(EndsWith("game allocator: 0 live blocks"))) << server->Output();
}

TEST_F(Console, ReloadReadsTheEditedConfig) {
  // Noon on a fixed date, in a fixed zone, is twelve hours from either change of weekday, so the
  // day the policy writes after the reload is known beforehand.
  auto server = Start({"--clock", "2026-12-20T12:00:00", "--verbose"}, {{"TZ", "UTC0"}});
  ASSERT_TRUE(server->WaitForLine("loaded plugin")) << server->Output();
  // Shows that no policy is on before the edit; otherwise the day 7 at the end could come from the
  // first load and prove nothing about the reload.
  server->Send("status\n");
  ASSERT_TRUE(server->WaitForLine(EndsWith("policies: none on"))) << server->Output();

  WriteConfig(ConfigText(true));
  server->Send("reload\n");
  // The counts include the terminating null: "day.set" has 7 characters and counts 8,
  // "forceweekday" has 12 and counts 13.
  EXPECT_TRUE(server->WaitForLine(EndsWith("removed console \"day.set\" (FString count 8)")));
  EXPECT_TRUE(server->WaitForLine("unloaded plugin"));
  EXPECT_TRUE(
      server->WaitForLine(EndsWith("registered timer \"forceweekday\" (FString count 13)")));
  EXPECT_TRUE(server->WaitForLine("loaded plugin"));
  // A Sunday: the weekday policy now at work.
  EXPECT_TRUE(server->WaitForLine("\\] day 7 by ")) << server->Output();
}

TEST_F(Console, ReloadBringsBackAPluginWhoseConfigWasMissing) {
  RemoveConfig();
  auto server = Start();
  // A failed load does not end the server: the console goes on reading, which is what lets reload
  // mend it.
  ASSERT_TRUE(server->WaitForLine(EndsWith("Can't open config.json"))) << server->Output();
  WriteConfig(ConfigText(false));
  // Both lines go in one write, so day.set is already waiting while reload runs. It is answered
  // only if lines run in order and the reload is finished before the next one starts.
  server->Send("reload\nday.set 12\n");
  EXPECT_TRUE(server->WaitForLine("loaded plugin"));
  EXPECT_TRUE(server->WaitForLine("\\] day 12 by ")) << server->Output();
}

TEST_F(Console, EndOfInputUnloadsAndExits) {
  auto server = Start();
  ASSERT_TRUE(server->WaitForLine("loaded plugin")) << server->Output();
  // With no --run-for, the end of input ends the run as quit does;
  // WithRunForEndOfInputLeavesTheServerRunning holds the other case.
  server->CloseInput();
  EXPECT_TRUE(server->WaitForLine("unloaded plugin"));
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
}

TEST_F(Console, QuitUnloadsAndExits) {
  auto server = Start({"--verbose"});
  // Sent without waiting for the load: the line stays in the pipe until the server reads it. The
  // removed timer below shows that the plugin had been loaded by then and was taken down in order.
  server->Send("QUIT\n");
  EXPECT_TRUE(server->WaitForLine(EndsWith("removed timer \"forcemonthday\" (FString count 14)")));
  EXPECT_TRUE(server->WaitForLine("unloaded plugin"));
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
}

TEST_F(Console, WithRunForEndOfInputLeavesTheServerRunning) {
  auto server = Start({"--run-for", "1"});
  ASSERT_TRUE(server->WaitForLine("loaded plugin")) << server->Output();
  server->Send("day.set 3\n");
  // Closed right behind the command: a line sent before the end of input must still run, and the
  // server must then go on until its second is up.
  server->CloseInput();
  EXPECT_TRUE(server->WaitForLine("\\] day 3 by "));
  EXPECT_TRUE(server->WaitForLine("end of input; running on"));
  EXPECT_TRUE(server->WaitForLine("ran for 1 s: stopping"));
  EXPECT_TRUE(server->WaitForLine("unloaded plugin"));
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
}

TEST_F(Console, RunForCountsWallClockSecondsWhateverTheSpeed) {
  // Half a simulated second would end the run before the first tick of 20 ms.
  auto server = Start({"--run-for", "0.5", "--speed", "100000", "--day-seconds", "60"});
  // The day counter moves as the simulation runs, so this line shows that the run outlasted its
  // first ticks. Half a second of wall clock is 50,000 simulated seconds at this speed; half a
  // simulated second would be over in 5 microseconds.
  EXPECT_TRUE(server->WaitForLine("the game's day counter moved on")) << server->Output();
  EXPECT_TRUE(server->WaitForLine("ran for 0.5 s: stopping")) << server->Output();
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
}

TEST_F(Console, TerminationSignalUnloadsAndExits) {
  auto server = Start();
  ASSERT_TRUE(server->WaitForLine("loaded plugin")) << server->Output();
  // The signal goes once the console answers, when the server waits on input and timers: under
  // ThreadSanitizer's runtime, which holds a signal back while a thread is in some of its calls,
  // one sent in the last steps of the start was now and then never handled.
  server->Send("status\n");
  // The "$" ties the answer to day 1: without it, 10 or 12 would match too.
  ASSERT_TRUE(server->WaitForLine("day number: 1$")) << server->Output();
  // By default SIGTERM kills a process on the spot, with no unload and no exit status of 0; the
  // two checks below therefore need the signal to be handled.
  server->Signal(SIGTERM);
  EXPECT_TRUE(server->WaitForLine("unloaded plugin"));
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
}

}  // namespace
}  // namespace devserver_test
