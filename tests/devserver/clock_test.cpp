// The simulated clock as the plugin's policies and the game's own day counter see it.
#include "tests/devserver/devserver_fixture.h"

namespace devserver_test {
namespace {

struct Zone {
  const char* name;
  const char* tz;
};

class WeekdayAcrossMidnight : public DevServerTest, public ::testing::WithParamInterface<Zone> {};

// A Sunday late evening in the zone: the weekday policy writes 7, and after local midnight
// (30 simulated seconds on) its next action, a simulated minute after the first, writes 1.
TEST_P(WeekdayAcrossMidnight, WritesSevenThenOne) {
  WriteConfig(ConfigText(true));
  auto server = Start({"--clock", "2026-12-20T23:59:30", "--speed", "120", "--day-seconds", "0"},
                      {{"TZ", GetParam().tz}});
  EXPECT_TRUE(server->WaitForLine("local time 2026-12-20 23:59:30 Sunday")) << server->Output();
  EXPECT_TRUE(server->WaitForLine("DayNumber=7$")) << server->Output();
  EXPECT_TRUE(server->WaitForLine("DayNumber=1$")) << server->Output();
}

INSTANTIATE_TEST_SUITE_P(Zones, WeekdayAcrossMidnight,
                         ::testing::Values(Zone{"Utc", "UTC0"}, Zone{"NineHoursEast", "XST-9"},
                                           Zone{"FiveHoursWest", "EST5EDT,M3.2.0,M11.1.0"}),
                         [](const auto& test) { return test.param.name; });

TEST_F(DevServerTest, TheGameDayCounterMovesOnWithSimulatedTime) {
  auto server = Start({"--start-day", "40", "--day-seconds", "60", "--speed", "1200"});
  // A simulated minute every 50 ms.
  EXPECT_TRUE(server->WaitForLine(R"(the game's day counter moved on to day 4[1-9]$)"))
      << server->Output();
  server->Send("status\n");
  EXPECT_TRUE(server->WaitForLine(R"(day number: (4[1-9]|[5-9]\d)$)")) << server->Output();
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
  ASSERT_TRUE(server->WaitForLine("DayNumber=500$")) << server->Output();
  // The counter counts on from what the game state holds, not from its own start.
  EXPECT_TRUE(server->WaitForLine(R"(the game's day counter moved on to day 50[1-9]$)"))
      << server->Output();
}

}  // namespace
}  // namespace devserver_test
