// Each forced update names who wrote it: the administrator's day.set on the console or over
// RCON, as the log of a live server shows.
#include "testing/rcon_client.h"
#include "tests/devserver/devserver_fixture.h"

namespace devserver_test {
namespace {

TEST_F(DevServerTest, ADaySetOnTheConsoleIsTheConsolesWrite) {
  auto server = Start();
  ASSERT_TRUE(server->WaitForLine("loaded plugin")) << server->Output();
  server->Send("day.set 42\n");
  EXPECT_TRUE(server->WaitForLine(R"(\] day 42 by console; )")) << server->Output();
}

TEST_F(DevServerTest, ADaySetOverRconIsRconsWrite) {
  int port = 0;
  auto server = StartWithRcon(port);
  RconClient client(port);
  ASSERT_TRUE(client.Authenticate(kPassword));
  client.Send(7, RconClient::kExecCommand, "day.set 43");
  ASSERT_TRUE(client.Receive().has_value());
  EXPECT_TRUE(server->WaitForLine(R"(\] day 43 by rcon; )")) << server->Output();
}

TEST_F(DevServerTest, APolicysWriteNamesItsTimer) {
  WriteConfig(ConfigText(true));
  auto server = Start({"--clock", "2026-12-21T10:00:00"}, {{"TZ", "UTC0"}});
  EXPECT_TRUE(server->WaitForLine(EndsWith("] day 1 by forceweekday"))) << server->Output();
}

// The administrator's write is told with the policy that writes over it next: the weekday
// policy acted at the first tick, a minute before its next action.
TEST_F(DevServerTest, ADaySetIsToldWithThePolicyThatWritesOverItNext) {
  WriteConfig(ConfigText(true));
  auto server = Start({"--clock", "2026-12-21T10:00:00"}, {{"TZ", "UTC0"}});
  ASSERT_TRUE(server->WaitForLine(EndsWith("] day 1 by forceweekday"))) << server->Output();
  server->Send("day.set 42\nstatus\n");
  EXPECT_TRUE(
      server->WaitForLine(EndsWith("] day 42 by console; forceweekday writes over it at 10:01:00")))
      << server->Output();
  EXPECT_TRUE(server->WaitForLine(EndsWith("] policies: forceweekday writes at 10:01:00")));
}

}  // namespace
}  // namespace devserver_test
