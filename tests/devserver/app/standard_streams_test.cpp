// The server's standard streams as machines leave them: closed at start, never read, read by
// no one or by a reader that went away.
#include "testing/config_file.h"
#include "testing/rcon_client.h"
#include "tests/devserver/devserver_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace devserver_test {
namespace {

constexpr const char* kHeader = "local_time,writer,day_number\n";
constexpr const char* kRow = R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)";
constexpr const char* kDropped =
    R"(\[warning\] (\d+) log lines dropped while the output was blocked$)";

class StandardStreams : public DevServerTest {
 protected:
  std::filesystem::path Timeline() const { return ServerDir() / "timeline.csv"; }

  // Rows of the timeline by `writer` with `day`.
  std::size_t RowsOf(const std::string& writer, int day) const {
    return LinesMatching(ReadFile(Timeline()), "," + writer + "," + std::to_string(day) + "$")
        .size();
  }
};

// Before the server opened them, a closed descriptor's number went to the first descriptor it
// opened, a pipe or the timeline, which then took what was meant for the standard stream.
struct ClosedCase {
  const char* name;
  std::vector<int> closed;
};

class ClosedAtStart : public StandardStreams, public ::testing::WithParamInterface<ClosedCase> {};

TEST_P(ClosedAtStart, IsTheNullDeviceAndAClosedInputIsTheEndOfInput) {
  const std::vector<int>& closed = GetParam().closed;
  const auto is_closed = [&](int fd) {
    return std::find(closed.begin(), closed.end(), fd) != closed.end();
  };
  auto server = Start({"--timeline", Timeline().string()}, {}, {closed, "", "", ""});
  if (!is_closed(STDIN_FILENO)) {
    server->Send("day.set 5\n");
    server->CloseInput();
  }
  EXPECT_EQ(server->WaitForExit(10s), 0) << server->Output();
  if (!is_closed(STDOUT_FILENO)) {
    EXPECT_EQ(LinesMatching(server->Output(), "end of input: stopping$").size(), 1u)
        << server->Output();
  }
  // The header and the console's row, and nothing of the log.
  const std::string timeline = ReadFile(Timeline());
  EXPECT_TRUE(timeline.starts_with(kHeader)) << timeline;
  EXPECT_EQ(LinesMatching(timeline, "").size(), is_closed(STDIN_FILENO) ? 1u : 2u) << timeline;
  EXPECT_EQ(LinesMatching(timeline, kRow + std::string(",console,5$")).size(),
            is_closed(STDIN_FILENO) ? 0u : 1u)
      << timeline;
}

INSTANTIATE_TEST_SUITE_P(Descriptors, ClosedAtStart,
                         ::testing::Values(ClosedCase{"Input", {0}}, ClosedCase{"Output", {1}},
                                           ClosedCase{"Errors", {2}},
                                           ClosedCase{"AllThree", {0, 1, 2}}),
                         [](const auto& test) { return test.param.name; });

// The tick is an hour long: a command that waited for the next tick would not be answered.
TEST_F(StandardStreams, AClosedInputLeavesRconAnsweringAtOnce) {
  int port = 0;
  auto server = StartWithRcon(port, {"--tick-ms", "3600000", "--run-for", "60"}, {{0}, "", "", ""});
  EXPECT_TRUE(server->WaitForLine("end of input; running on until --run-for has passed"));
  RconClient client(port);
  ASSERT_TRUE(client.Authenticate(kPassword));
  client.Send(7, RconClient::kExecCommand, "day.set 8");
  EXPECT_TRUE(client.Receive().has_value());
  EXPECT_TRUE(server->WaitForLine("\\] day 8 by ")) << server->Output();
  server->Signal(SIGTERM);
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
}

TEST_F(StandardStreams, WithoutAConsoleTheInputIsNotReadAndOnlyASignalStops) {
  int port = 0;
  auto server = StartWithRcon(port, {"--no-console"});
  EXPECT_TRUE(
      server->WaitForLine("console input not read \\(--no-console\\): running until a "
                          "signal$"))
      << server->Output();
  server->Send("day.set 5\n");
  server->CloseInput();
  RconClient client(port);
  ASSERT_TRUE(client.Authenticate(kPassword));
  client.Send(7, RconClient::kExecCommand, "day.set 6");
  ASSERT_TRUE(client.Receive().has_value());
  ASSERT_TRUE(server->WaitForLine("\\] day 6 by ")) << server->Output();
  server->Signal(SIGTERM);
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
  EXPECT_TRUE(LinesMatching(server->Output(), "\\] day 5 by ").empty()) << server->Output();
  EXPECT_TRUE(LinesMatching(server->Output(), "end of input").empty()) << server->Output();
}

TEST(Help, SaysWhatNoConsoleIsFor) {
  ServerProcess server({"--help"}, {});
  ASSERT_EQ(server.WaitForExit(), 0);
  EXPECT_TRUE(
      server.WaitForLine(R"(^  --no-console +Read no standard input, for a service manager)"))
      << server.Output();
}

// As `| head -1`: the reader has had its line and gone.
TEST_F(StandardStreams, AReaderThatWentAwayCostsNeitherTheRunNorTheTimeline) {
  auto server = Start({"--timeline", Timeline().string()});
  ASSERT_TRUE(server->WaitForLine("loaded plugin")) << server->Output();
  server->CloseOutput();
  server->Send("day.set 5\nstatus\nday.set 6\n");
  EXPECT_TRUE(WaitForFileLine(Timeline(), ",console,6$"));
  server->CloseInput();
  EXPECT_EQ(server->WaitForExit(), 0);
  const std::string timeline = ReadFile(Timeline());
  EXPECT_EQ(LinesMatching(timeline, "^local_time,writer,day_number$").size(), 1u) << timeline;
  EXPECT_EQ(LinesMatching(timeline, kRow + std::string(",console,[56]$")).size(), 2u) << timeline;
  EXPECT_TRUE(timeline.ends_with(",console,6\n")) << timeline;
}

TEST_F(StandardStreams, ASimulationsReaderThatWentAwayCostsNoRowOfItsTimeline) {
  WriteConfig(ConfigText(true));
  const auto run = [&](const std::string& file, bool reader_goes) {
    // Long enough that the reader goes well before the end.
    auto server = Start({"--tick-ms", "1000", "--clock", "2026-12-20T12:00:00", "--simulate", "30d",
                         "--timeline", (ServerDir() / file).string()},
                        {{"TZ", "UTC0"}});
    if (reader_goes) {
      EXPECT_TRUE(server->WaitForLine("server dir"));
      server->CloseOutput();
    }
    EXPECT_EQ(server->WaitForExit(60s), 0) << server->Output();
  };
  run("read.csv", false);
  run("gone.csv", true);
  const std::string read = ReadFile(ServerDir() / "read.csv");
  EXPECT_EQ(LinesMatching(read, ",forceweekday,").size(), 30u * 24 * 60);
  EXPECT_TRUE(ReadFile(ServerDir() / "gone.csv") == read);
}

// A pipe that nobody reads: its buffer, then the server's queue, fill with the answers to a
// flood of `status`; the game goes on, and what was dropped is counted once the pipe is read.
TEST_F(StandardStreams, AnOutputNobodyReadsHoldsUpNeitherRconNorTimersNorAStop) {
  WriteConfig(ConfigText(true));
  int port = 0;
  // The weekday policy writes every simulated minute, a tenth of a second here.
  auto server = StartWithRcon(port, {"--timeline", Timeline().string(), "--speed", "600"});
  server->HoldOutput(true);
  std::string flood;
  for (int i = 0; i < 4000; ++i) flood += "status\n";
  server->Send(flood + "day.set 4242\n");
  // Run after the flood, whose answers are well past what the pipe and the queue hold.
  ASSERT_TRUE(WaitForFileLine(Timeline(), ",console,4242$", 30s)) << ReadFile(Timeline());

  RconClient client(port);
  ASSERT_TRUE(client.Authenticate(kPassword));
  client.Send(7, RconClient::kExecCommand, "day.set 77");
  EXPECT_TRUE(client.Receive().has_value());
  EXPECT_TRUE(WaitForFileLine(Timeline(), ",rcon,77$"));
  const std::size_t policy_rows = LinesMatching(ReadFile(Timeline()), ",forceweekday,").size();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (LinesMatching(ReadFile(Timeline()), ",forceweekday,").size() < policy_rows + 3 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_GE(LinesMatching(ReadFile(Timeline()), ",forceweekday,").size(), policy_rows + 3);

  server->HoldOutput(false);
  const auto dropped = server->WaitForLine(kDropped, 20s);
  ASSERT_TRUE(dropped) << server->Output().substr(0, 2000);
  EXPECT_GT(std::stoull(dropped->groups.at(0)), 0u);
  // Reported once, and the log goes on whole after it.
  server->Send("day.set 43\n");
  EXPECT_TRUE(server->WaitForLine("\\] day 43 by ", 20s));
  server->Signal(SIGTERM);
  EXPECT_EQ(server->WaitForExit(), 0);
  EXPECT_TRUE(LinesMatching(server->Output(), kDropped).size() == 1u);
}

TEST_F(StandardStreams, ASignalStopsTheServerWhileItsOutputIsBlocked) {
  auto server = Start({"--timeline", Timeline().string()});
  ASSERT_TRUE(server->WaitForLine("loaded plugin")) << server->Output();
  server->HoldOutput(true);
  std::string flood;
  for (int i = 0; i < 4000; ++i) flood += "status\n";
  server->Send(flood + "day.set 4242\n");
  ASSERT_TRUE(WaitForFileLine(Timeline(), ",console,4242$", 30s));
  server->Signal(SIGTERM);
  // Not read meanwhile: the server ends without the output having moved.
  EXPECT_EQ(server->WaitForExit(10s), 0);
  EXPECT_TRUE(ReadFile(Timeline()).ends_with(",console,4242\n"));
}

// The console on a terminal whose output is stopped (Ctrl-S): the line editor's thread is held
// in its write, the stop is not.
TEST_F(StandardStreams, ASignalStopsTheServerOnATerminalWhoseOutputIsStopped) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const std::string side = ptsname(terminal);
  auto server = Start({}, {}, {{}, side, side, ""});
  // The prompt: the editor is at work.
  std::string shown;
  for (int reads = 0; reads < 50 && shown.find("horolane> ") == std::string::npos; ++reads) {
    pollfd ready{terminal, POLLIN, 0};
    char buffer[4096];
    const ssize_t got = poll(&ready, 1, 100) > 0 ? read(terminal, buffer, sizeof buffer) : 0;
    if (got > 0) shown.append(buffer, static_cast<std::size_t>(got));
  }
  ASSERT_NE(shown.find("horolane> "), std::string::npos) << shown;
  // Then typed while the output stands still: the echo and the answers have nowhere to go.
  const char stop_output = 0x13;
  ASSERT_EQ(write(terminal, &stop_output, 1), 1);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(write(terminal, "status\r", 7), 7);
  std::this_thread::sleep_for(500ms);
  server->Signal(SIGTERM);
  EXPECT_EQ(server->WaitForExit(10s), 0) << server->Errors();
  close(terminal);
}

TEST_F(StandardStreams, AFileTakesEveryLine) {
  const std::filesystem::path log = ServerDir() / "console.log";
  auto server = Start({}, {}, {{}, "", log.string(), ""});
  std::string flood;
  for (int i = 0; i < 3000; ++i) flood += "status\n";
  server->Send(flood + "quit\n");
  EXPECT_EQ(server->WaitForExit(30s), 0);
  const std::string output = ReadFile(log);
  EXPECT_EQ(LinesMatching(output, "day number: 1$").size(), 3000u);
  EXPECT_TRUE(LinesMatching(output, "dropped").empty());
  EXPECT_EQ(LinesMatching(output, "unloaded plugin").size(), 1u);
}

// What the program prints at its end is what it was run for: output that a full disk took
// nothing of is a failure of the program's own (status 3), told on standard error.
struct FullCase {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const FullCase& c, std::ostream* out) { *out << c.name; }

class FullOutput : public StandardStreams, public ::testing::WithParamInterface<FullCase> {};

TEST_P(FullOutput, EndsNonZeroWithOneLineOnStandardError) {
  WriteConfig(ConfigText(true));
  std::vector<std::string> args = {"--server-dir", ServerDir().string(), "--plugin",
                                   HOROLANE_PLUGIN_PATH};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  ServerProcess server(args, {{"TZ", "UTC0"}}, {}, {{}, "", "/dev/full", ""});
  const auto status = server.WaitForExit(30s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 3);
  EXPECT_EQ(server.Errors(),
            "horolane-devserver: cannot write standard output: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(StandardStreams, FullOutput,
                         ::testing::Values(FullCase{"Summary", {"--simulate", "1d", "--quiet"}},
                                           FullCase{"Check", {"--check"}},
                                           FullCase{"Help", {"--help"}}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace devserver_test
