// Console input faster than the game thread runs it: it waits in the pipe, and the server's
// memory, timers, RCON and --run-for are as without it.
#include "testing/pseudo_terminal.h"
#include "testing/rcon_client.h"
#include "tests/devserver/devserver_fixture.h"

#include <signal.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace devserver_test {
namespace {

// The resident set of process `pid`, in bytes; 0 when it cannot be read.
std::size_t ResidentBytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

// The bound on the server's memory. A sanitizer's shadow memory and its quarantine of freed
// blocks take far more of it than the server does; the flood that is not held back still
// takes gigabytes within the seconds of the test.
#if defined(HOROLANE_SANITIZED)
constexpr std::size_t kMemoryBound = 400u * 1024 * 1024;
#else
constexpr std::size_t kMemoryBound = 50u * 1024 * 1024;
#endif

// Writes `chunk` to the server's input over and over, as `yes status |` does, until the
// server's input closes.
class Feeder {
 public:
  Feeder(ServerProcess& server, std::string chunk) {
    if (chunk.empty()) return;
    thread_ = std::thread([&server, chunk = std::move(chunk)] {
      try {
        for (;;) server.Send(chunk);
      } catch (const std::exception&) {
      }
    });
  }
  ~Feeder() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

struct FloodCase {
  const char* name;
  std::string chunk;       // written again and again; empty: none
  std::string input_file;  // standard input, when not the pipe
  bool until_signal;       // no --run-for: only SIGTERM ends the run
};

class ConsoleFlood : public DevServerTest, public ::testing::WithParamInterface<FloodCase> {};

TEST_P(ConsoleFlood, KeepsMemoryBoundedAndTheServerAtWork) {
  WriteConfig(ConfigText(true));
  const std::filesystem::path timeline = ServerDir() / "timeline.csv";
  int port = 0;
  // The weekday policy writes every simulated minute, a tenth of a second here.
  std::vector<std::string> options = {"--speed", "600", "--timeline", timeline.string()};
  if (!GetParam().until_signal) options.insert(options.end(), {"--run-for", "6"});
  auto server = StartWithRcon(port, options, {{}, GetParam().input_file, "", ""});
  Feeder feeder(*server, GetParam().chunk);
  RconClient client(port);
  ASSERT_TRUE(client.Authenticate(kPassword));
  for (int round = 1; round <= 3; ++round) {
    client.Send(round, RconClient::kExecCommand, "day.set " + std::to_string(100 + round));
    EXPECT_TRUE(client.Receive(10s).has_value()) << round;
    EXPECT_TRUE(WaitForFileLine(timeline, ",rcon," + std::to_string(100 + round) + "$", 10s));
    EXPECT_LT(ResidentBytes(server->Pid()), kMemoryBound) << round;
    std::this_thread::sleep_for(300ms);
  }
  // The policy's timer fires on: more of its rows come.
  const std::size_t policy_rows = LinesMatching(ReadFile(timeline), ",forceweekday,").size();
  EXPECT_GT(policy_rows, 0u);
  const auto more_rows = [&] {
    return LinesMatching(ReadFile(timeline), ",forceweekday,").size() > policy_rows;
  };
  for (int polls = 0; polls < 500 && !more_rows(); ++polls) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(more_rows());
  // --run-for or the signal ends it, the flood still on.
  if (GetParam().until_signal) server->Signal(SIGTERM);
  EXPECT_EQ(server->WaitForExit(20s), 0);
}

std::string Repeated(const std::string& text, std::size_t bytes) {
  std::string chunk;
  while (chunk.size() < bytes) chunk += text;
  return chunk;
}

INSTANTIATE_TEST_SUITE_P(
    Floods, ConsoleFlood,
    ::testing::Values(FloodCase{"StatusLines", Repeated("status\n", 64 * 1024), "", false},
                      FloodCase{"StatusLinesUntilASignal", Repeated("status\n", 64 * 1024), "",
                                true},
                      FloodCase{"OneEndlessLine", std::string(64 * 1024, 'x'), "", false},
                      FloodCase{"ZeroBytes", "", "/dev/zero", false},
                      FloodCase{"ZeroBytesUntilASignal", "", "/dev/zero", true}),
    [](const auto& test) { return test.param.name; });

// "day.set", 4,085 blanks and 12345: cut at the bound, its start wrote 123 or 1234, a number
// nobody typed.
const std::string kOverlongDaySet = "day.set" + std::string(4085, ' ') + "12345";

class OverlongLine : public DevServerTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(OverlongLine, IsRefusedWholeInAPipeAndTheNextOneRuns) {
  auto server = Start();
  ASSERT_TRUE(server->WaitForLine("loaded plugin")) << server->Output();
  server->Send(GetParam() + "\nday.set 7\n");
  EXPECT_TRUE(
      server->WaitForLine("\\[warning\\] console line longer than 4096 bytes: refused, "
                          "nothing of it run \\(it begins \"day\\.set "))
      << server->Output();
  EXPECT_TRUE(server->WaitForLine("\\] day 7 by ")) << server->Output();
  EXPECT_EQ(LinesMatching(server->Output(), "\\] day -?\\d+ by ").size(), 1u) << server->Output();
}

INSTANTIATE_TEST_SUITE_P(Lines, OverlongLine,
                         ::testing::Values(kOverlongDaySet,
                                           "day.set 41" + std::string(10000, ' ') + "x"));

// Typed at the line editor (output on the terminal too), the line is whole and refused whole.
TEST_F(DevServerTest, AnOverlongLineTypedAtTheLineEditorIsRefusedWhole) {
  PseudoTerminal terminal;
  ASSERT_FALSE(terminal.Name().empty());
  auto server = Start({}, {}, {{}, terminal.Name(), terminal.Name(), ""});
  ASSERT_TRUE(terminal.WaitFor("horolane> ", 10s)) << terminal.Shown();
  terminal.Type(kOverlongDaySet + "\r");
  EXPECT_TRUE(terminal.WaitFor("console line longer than 4096 bytes: refused", 10s))
      << terminal.Shown();
  terminal.Type("day.set 7\r");
  EXPECT_TRUE(terminal.WaitFor("day 7 by console", 10s)) << terminal.Shown();
  EXPECT_EQ(LinesMatching(terminal.Shown(), "day -?\\d+ by console").size(), 1u);
  server->Signal(SIGTERM);
  EXPECT_EQ(server->WaitForExit(10s), 0);
}

// Typed on a terminal whose output goes elsewhere (`| tee log`): the terminal's own line mode
// dropped the bytes past its buffer unseen, and "day.set" with blanks and "12" wrote 12 with no
// warning at all.
TEST_F(DevServerTest, AnOverlongLineTypedOnATerminalInLineModeIsRefusedWhole) {
  PseudoTerminal terminal;
  ASSERT_FALSE(terminal.Name().empty());
  auto server = Start({}, {}, {{}, terminal.Name(), "", ""});
  ASSERT_TRUE(server->WaitForLine("loaded plugin")) << server->Output();
  terminal.Type(kOverlongDaySet + "\n");
  EXPECT_TRUE(
      server->WaitForLine("console line longer than 4093 bytes: refused, nothing of it run"))
      << server->Output();
  terminal.Type("day.set 7\n");
  EXPECT_TRUE(server->WaitForLine("\\] day 7 by ")) << server->Output();
  EXPECT_EQ(LinesMatching(server->Output(), "\\] day -?\\d+ by ").size(), 1u) << server->Output();
  server->Signal(SIGTERM);
  EXPECT_EQ(server->WaitForExit(10s), 0);
}

}  // namespace
}  // namespace devserver_test
