// The simulated clock as the plugin's policies and the game's own day counter see it.
#include "tests/devserver/devserver_fixture.h"

namespace devserver_test {
namespace {

struct Zone {
  const char* name;
  const char* tz;
};

class WeekdayAcrossMidnight : public DevServerTest, public ::testing::WithParamInterface<Zone> {};

// A Sunday late evening in the zone: the weekday policy writes 7 at once and every simulated
// minute, and its first action after local midnight writes 1. In virtual time, with nothing
// to wait for.
TEST_P(WeekdayAcrossMidnight, WritesSevenThenOne) {
  WriteConfig(ConfigText(true));
  auto server = Start({"--clock", "2026-12-20T23:58:00", "--simulate", "4m", "--day-seconds", "0"},
                      {{"TZ", GetParam().tz}});
  EXPECT_TRUE(server->WaitForLine("local time 2026-12-20 23:58:00 Sunday")) << server->Output();
  EXPECT_TRUE(server->WaitForLine("\\] day 7 by ")) << server->Output();
  EXPECT_TRUE(server->WaitForLine("\\] day 1 by ")) << server->Output();
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
}

// Each line tells when it happened in the game's world, in the zone of TZ.
TEST_F(DevServerTest, LogLinesCarryTheSimulatedLocalTime) {
  auto server = Start({"--clock", "2026-12-20T23:59:30", "--speed", "0.001"}, {{"TZ", "XST-9"}});
  EXPECT_TRUE(server->WaitForLine(R"(^2026-12-20 23:59:30\.\d{3} \[ArkApi\] \[info\] server dir )"))
      << server->Output();
  EXPECT_TRUE(
      server->WaitForLine(R"(^2026-12-20 23:59:30\.\d{3} \[ArkApi\] \[info\] loaded plugin)"))
      << server->Output();
}

INSTANTIATE_TEST_SUITE_P(Zones, WeekdayAcrossMidnight,
                         ::testing::Values(Zone{"Utc", "UTC0"}, Zone{"NineHoursEast", "XST-9"},
                                           Zone{"FiveHoursWest", "EST5EDT,M3.2.0,M11.1.0"}),
                         [](const auto& test) { return test.param.name; });

TEST_F(DevServerTest, TheGameDayCounterMovesOnWithSimulatedTime) {
  auto server = Start({"--start-day", "40", "--day-seconds", "60", "--speed", "1200"});
  // A simulated minute every 50 ms.
  const auto moved = server->WaitForLine(R"(the game's day counter moved on to day (\d+)$)");
  ASSERT_TRUE(moved) << server->Output();
  EXPECT_GT(std::stoi(moved->groups.at(0)), 40);
  server->Send("status\n");
  const auto status = server->WaitForLine(R"(day number: (\d+)$)");
  ASSERT_TRUE(status) << server->Output();
  EXPECT_GE(std::stoi(status->groups.at(0)), std::stoi(moved->groups.at(0)));
}

TEST_F(DevServerTest, TheStartDayIsTheGamesDayNumber) {
  auto server = Start({"--start-day", "-3", "--day-seconds", "0"});
  server->Send("status\n");
  EXPECT_TRUE(server->WaitForLine(EndsWith("day number: -3"))) << server->Output();
}

TEST_F(DevServerTest, AManualDaySurvivesUntilTheGameCounterMovesItOn) {
  auto server = Start({"--day-seconds", "60", "--speed", "600"});
  ASSERT_TRUE(server->WaitForLine("loaded plugin")) << server->Output();
  server->Send("day.set 500\n");
  ASSERT_TRUE(server->WaitForLine("\\] day 500 by ")) << server->Output();
  // The counter counts on from what the game state holds, not from its own start.
  const auto moved = server->WaitForLine(R"(the game's day counter moved on to day (\d+)$)");
  ASSERT_TRUE(moved) << server->Output();
  EXPECT_GT(std::stoi(moved->groups.at(0)), 500);
}

// An administrator tries a clock correction: a year back from a Monday to a Sunday, with the
// weekday policy on. The policy writes the new weekday at its next call, not a year later.
TEST_F(DevServerTest, TheClockCommandStepsBackAYearAndTheWeekdayFollows) {
  WriteConfig(ConfigText(true));
  auto server = Start({"--clock", "2027-12-20T10:00:00", "--day-seconds", "0"},
                      {{"TZ", "CET-1CEST,M3.5.0,M10.5.0/3"}});
  ASSERT_TRUE(server->WaitForLine("\\] day 1 by forceweekday")) << server->Output();
  server->Send("clock 2026-12-20T10:00:00\n");
  EXPECT_TRUE(server->WaitForLine(
      EndsWith("clock set to 2026-12-20 10:00:00 Sunday +01:00: moved back 365 d")))
      << server->Output();
  // The first write after the step is the new weekday's.
  const auto write = server->WaitForLine(R"(\] day (\d+) by (\w+))");
  ASSERT_TRUE(write) << server->Output();
  EXPECT_EQ(write->groups, (std::vector<std::string>{"7", "forceweekday"}));
  server->Send("quit\n");
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
}

// Before, --clock took +01:00 and the console's clock +02:00 for one text, neither with a word.
TEST_F(DevServerTest, TheClockOptionAndCommandReadAnHourThatOccursTwiceAliveAndSayWhich) {
  auto server = Start({"--clock", "2027-10-31T02:30", "--speed", "0.001", "--day-seconds", "0"},
                      {{"TZ", "Europe/Paris"}});
  const std::string note =
      "2027-10-31 02:30 occurs twice in Europe/Paris, at +02:00 and at +01:00: taken as the "
      "first (+02:00); write 2027-10-31T02:30+01:00 for the second";
  EXPECT_TRUE(server->WaitForLine(EndsWith("--clock: " + note))) << server->Output();
  ASSERT_TRUE(server->WaitForLine("loaded plugin")) << server->Output();
  server->Send("clock 2027-10-31T02:30\n");
  EXPECT_TRUE(server->WaitForLine(EndsWith("clock: " + note))) << server->Output();
  EXPECT_TRUE(server->WaitForLine("clock set to 2027-10-31 02:30:00 Sunday \\+02:00"))
      << server->Output();
  server->Send("clock 2027-10-31T02:30+01:00\n");
  EXPECT_TRUE(
      server->WaitForLine("clock set to 2027-10-31 02:30:00 Sunday \\+01:00: moved "
                          "forward 60 min"))
      << server->Output();
  server->Send("quit\n");
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
}

// --speed 60 with a tick every 100 ms: six simulated seconds a tick, and the weekday policy's
// minute is ten ticks. It writes every 60 s exactly, however late or early each timer fires.
TEST_F(DevServerTest, AtSpeedAPolicyKeepsItsPeriodExactly) {
  WriteConfig(ConfigText(true));
  const std::string timeline = (ServerDir() / "speed.csv").string();
  // A tick a second: the grid holds a tick that the machine delays by up to a second, so that a
  // busy machine cannot move a write; a tick early by a fraction would still skip a minute.
  auto server = Start({"--speed", "60", "--tick-ms", "1000", "--day-seconds", "0", "--run-for", "5",
                       "--no-console", "--timeline", timeline},
                      {{"TZ", "UTC0"}});
  ASSERT_EQ(server->WaitForExit(10s), 0) << server->Output();
  const std::vector<std::string> rows = LinesMatching(ReadFile(timeline), ",forceweekday,");
  ASSERT_GE(rows.size(), 3u) << ReadFile(timeline);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    // Minutes apart to the millisecond: the seconds and milliseconds of every row are the
    // first row's, and the minutes follow one another.
    EXPECT_EQ(rows[i].substr(17, 6), rows[0].substr(17, 6)) << rows[i - 1] << "\n" << rows[i];
    const int minute = std::stoi(rows[i].substr(14, 2));
    EXPECT_EQ(minute, (std::stoi(rows[i - 1].substr(14, 2)) + 1) % 60) << rows[i];
  }
}

}  // namespace
}  // namespace devserver_test
