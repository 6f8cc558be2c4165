// How the server stops: on a signal, with the plugin unloaded and the timeline whole; a
// simulation that did not reach its end says so, in its status and its summary.
#include "testing/config_file.h"
#include "tests/devserver/devserver_fixture.h"

#include <signal.h>

namespace devserver_test {
namespace {

struct SignalCase {
  const char* name;
  int signal;
};

std::string SignalName(const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; }

const auto kSignals =
    ::testing::Values(SignalCase{"Hangup", SIGHUP}, SignalCase{"Interrupt", SIGINT},
                      SignalCase{"Terminate", SIGTERM});

class LiveSignal : public DevServerTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(LiveSignal, StopsCleanlyWithTheTimelineWhole) {
  const std::filesystem::path timeline = ServerDir() / "timeline.csv";
  auto server = Start({"--timeline", timeline.string()});
  ASSERT_TRUE(server->WaitForLine("loaded plugin")) << server->Output();
  server->Send("day.set 5\n");
  // Written at once, the server still running.
  ASSERT_TRUE(WaitForFileLine(timeline, ",console,5$")) << ReadFile(timeline);
  server->Signal(GetParam().signal);
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
  EXPECT_EQ(
      LinesMatching(server->Output(), "signal " + std::to_string(GetParam().signal) + ": stopping$")
          .size(),
      1u)
      << server->Output();
  EXPECT_EQ(LinesMatching(server->Output(), "unloaded plugin").size(), 1u);
  const std::string rows = ReadFile(timeline);
  EXPECT_TRUE(rows.starts_with("local_time,writer,day_number\n")) << rows;
  EXPECT_TRUE(rows.ends_with(",console,5\n")) << rows;
  EXPECT_EQ(LinesMatching(rows, "").size(), 2u) << rows;
}

INSTANTIATE_TEST_SUITE_P(Signals, LiveSignal, kSignals, SignalName);

class SimulationSignal : public DevServerTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SimulationSignal, ExitsWith128AndTheSignalAndItsSummarySaysWhereItStopped) {
  WriteConfig(ConfigText(true));
  const std::filesystem::path timeline = ServerDir() / "timeline.csv";
  auto server = Start({"--tick-ms", "1000", "--clock", "2026-12-20T12:00:00", "--simulate",
                       "36500d", "--timeline", timeline.string()},
                      {{"TZ", "UTC0"}});
  ASSERT_TRUE(server->WaitForLine("\\] day 2 by ", 30s)) << server->Output();
  server->Signal(GetParam().signal);
  EXPECT_EQ(server->WaitForExit(60s), 128 + GetParam().signal) << server->Output();
  EXPECT_TRUE(server->WaitForLine("unloaded plugin"));
  EXPECT_TRUE(server->WaitForLine("^day numbers by local day, 2026-12-20 12:00:00 Sunday"));
  const auto cut =
      server->WaitForLine("^simulation cut short by signal " + std::to_string(GetParam().signal) +
                          R"( at (\d{4}-\d\d-\d\d \d\d:\d\d:\d\d) \w+ \+00:00,$)");
  ASSERT_TRUE(cut) << server->Output();
  EXPECT_TRUE(server->WaitForLine(R"(^  before its end at 2126-11-26 12:00:00 Tuesday \+00:00$)"))
      << server->Output();
  // The timeline has each write up to where it stopped, its last row whole.
  const std::string rows = ReadFile(timeline);
  EXPECT_TRUE(rows.ends_with("\n"));
  EXPECT_GE(LinesMatching(rows, ",forceweekday,2$").size(), 1u);
  EXPECT_LE(rows.substr(rows.rfind('\n', rows.size() - 2) + 1, 19), cut->groups.at(0)) << rows;
}

INSTANTIATE_TEST_SUITE_P(Signals, SimulationSignal, kSignals, SignalName);

// A device that takes no byte: the header, at the first tick, is the first write to fail.
TEST_F(DevServerTest, ALiveTimelineThatCannotBeWrittenStopsTheServerAtOnce) {
  auto server = Start({"--timeline", "/dev/full"});
  EXPECT_TRUE(server->WaitForLine(
      EndsWith("[error] --timeline: cannot write /dev/full: No space left on device")))
      << server->Output();
  EXPECT_EQ(server->WaitForExit(), 1) << server->Output();
  EXPECT_EQ(LinesMatching(server->Output(), "unloaded plugin").size(), 1u) << server->Output();
}

// Too little address space for a thread's stack: a line that names the thread, status 1, the
// plugin unloaded when it had loaded; never the runtime's abort.
#if !defined(HOROLANE_SANITIZED)
TEST_F(DevServerTest, AThreadThatCannotStartEndsTheServerWithItsName) {
  for (const char* limit : {"--as=15000000", "--as=20000000"}) {
    std::vector<std::string> args = {"--server-dir",       ServerDir().string(), "--plugin",
                                     HOROLANE_PLUGIN_PATH, "--run-for",          "5"};
    ServerProcess server(args, {}, {"/usr/bin/prlimit", limit, "--"});
    EXPECT_EQ(server.WaitForExit(10s), 1) << limit << server.Output() << server.Errors();
    const std::string said = server.Output() + server.Errors();
    EXPECT_EQ(LinesMatching(said, "cannot start the .*: Resource temporarily unavailable").size(),
              1u)
        << said;
    EXPECT_EQ(said.find("terminate called"), std::string::npos) << said;
    EXPECT_EQ(LinesMatching(said, "loaded plugin").size() % 2, 0u) << said;
  }
}
#endif

}  // namespace
}  // namespace devserver_test
