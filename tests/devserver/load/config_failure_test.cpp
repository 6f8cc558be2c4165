// A plugin that cannot load: the host says why, verbatim, and goes on without it.
#include "testing/config_file.h"
#include "tests/devserver/devserver_fixture.h"

#include <nlohmann/json.hpp>

#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace devserver_test {
namespace {

struct Failure {
  const char* name;
  std::optional<std::string> config;  // none: no config.json at all
  std::string message;                // what the load failure's line ends with
};

// The JSON library's own words for a text that does not parse.
std::string ParseFailureOf(const std::string& text) {
  try {
    std::istringstream in(text);
    nlohmann::json document;
    in >> document;
  } catch (const nlohmann::json::exception& error) {
    return error.what();
  }
  return "(parsed)";
}

class BrokenConfig : public DevServerTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(BrokenConfig, LogsTheMessageAndRunsWithoutThePluginsCommands) {
  if (GetParam().config) {
    WriteConfig(*GetParam().config);
  } else {
    RemoveConfig();
  }
  auto server = Start({"--verbose"});
  EXPECT_TRUE(server->WaitForLine("failed to load plugin .*: " + EndsWith(GetParam().message)))
      << server->Output();
  server->Send("day.set 5\nstatus\n");
  EXPECT_TRUE(server->WaitForLine(
      R"(unknown command "day\.set"; commands: help, status, clock, reload, rcon, quit$)"))
      << server->Output();
  EXPECT_TRUE(server->WaitForLine(EndsWith("plugin: not loaded")));
  EXPECT_TRUE(server->WaitForLine(EndsWith("console commands: (none)")));
  EXPECT_TRUE(server->WaitForLine(EndsWith("rcon commands: (none)")));
  EXPECT_TRUE(server->WaitForLine(EndsWith("policies: none on")));
  EXPECT_TRUE(server->WaitForLine(EndsWith("game allocator: 0 live blocks")));
  server->Send("quit\n");
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
  EXPECT_TRUE(LinesMatching(server->Output(), R"(\] day -?\d+ by )").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Configs, BrokenConfig,
    ::testing::Values(Failure{"Missing", std::nullopt, "Can't open config.json"},
                      Failure{"NullSwitch",
                              R"({"ForceDay": null, "DayToForce": 1, "FollowWeekCycle": false,
                    "ResetWhenReachDay": false, "DayToReset": 365, "DayToSetWhenReset": 1})",
                              "[json.exception.type_error.302] type must be boolean, but is null"},
                      Failure{"NotJson", "{\"ForceDay\": fals",
                              ParseFailureOf("{\"ForceDay\": fals")}),
    [](const auto& test) { return test.param.name; });

// 20 MB of '[': the load refuses it at once, and neither it nor --check costs the process
// memory in proportion to the file (before, 1.5 GB and 3 s inside the game's process).
TEST_F(DevServerTest, AConfigNestedWithoutEndIsRefusedBeforeItsMemoryGrows) {
  const std::string nested = "config.json nests arrays and objects deeper than 64 levels";
  struct NestedCase {
    std::size_t size;
    std::vector<std::string> extra;
    std::string refused;
  };
  // --check reads no file over its bound, nested or not.
  for (const NestedCase& c :
       {NestedCase{20 * 1000 * 1000, {"--simulate", "1h"}, nested},
        NestedCase{20 * 1000 * 1000, {"--check"}, "not checked: the file is longer than the 1 MiB"},
        NestedCase{1000 * 1000, {"--check"}, nested}}) {
    WriteConfig(std::string(c.size, '['));
    auto server = Start(c.extra);
    EXPECT_EQ(server->WaitForExit(30s), 1) << server->Output();
    EXPECT_NE(server->Output().find(c.refused), std::string::npos) << server->Output();
  }
#if !defined(HOROLANE_SANITIZED)
  // The largest child yet; --check reads the file's text whole.
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  EXPECT_LT(children.ru_maxrss, 200 * 1024) << "kB";
#endif
}

// What the server adds to a failed load's line: where the plugin looked, and why the file
// could not be opened when it could not.
struct Context {
  const char* name;
  enum { kMissing, kDirectory, kText } place;
  std::string text;    // for kText
  std::string reason;  // the system's words; empty for a file that opens
};

class ConfigContext : public DevServerTest, public ::testing::WithParamInterface<Context> {};

TEST_P(ConfigContext, NamesTheFileAndWhyItCannotBeOpened) {
  const std::string path = testing_support::ConfigPathIn(ServerDir()).string();
  RemoveConfig();
  if (GetParam().place == Context::kDirectory) std::filesystem::create_directory(path);
  if (GetParam().place == Context::kText) WriteConfig(GetParam().text);
  auto server = Start();
  ASSERT_TRUE(server->WaitForLine("failed to load plugin ")) << server->Output();
  EXPECT_TRUE(server->WaitForLine(GetParam().reason.empty()
                                      ? EndsWith("the plugin's configuration file: " + path)
                                      : EndsWith("the plugin's configuration file " + path +
                                                 " cannot be opened: " + GetParam().reason)))
      << server->Output();
  server->Send("quit\n");
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
}

INSTANTIATE_TEST_SUITE_P(
    Configs, ConfigContext,
    ::testing::Values(Context{"Missing", Context::kMissing, "", "No such file or directory"},
                      Context{"Directory", Context::kDirectory, "", "Is a directory"},
                      Context{"NotJson", Context::kText, "{\"ForceDay\": fals", ""}),
    [](const auto& test) { return test.param.name; });

// A config saved as UTF-16 with its byte-order mark: the JSON library quotes the bytes it
// stopped at, and they reach the log as U+FFFD, not as the raw 0xFF that is no UTF-8.
TEST_F(DevServerTest, ConfigBytesReachTheLogAsUtf8) {
  const std::string utf16 = std::string("\xFF\xFE{\0\"\0F\0", 8);
  WriteConfig(utf16);
  auto server = Start();
  const auto failure = server->WaitForLine("failed to load plugin .*parse_error");
  ASSERT_TRUE(failure) << server->Output();
  EXPECT_NE(failure->text.find("\xEF\xBF\xBD"), std::string::npos) << failure->text;
  server->Send("quit\n");
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
  EXPECT_EQ(server->Output().find('\xFF'), std::string::npos);
  EXPECT_EQ(server->Output().find('\xFE'), std::string::npos);
}

TEST_F(DevServerTest, AMissingPluginLibraryIsReportedAndTheServerRuns) {
  const std::string path = ServerDir().string() + "/no-such-plugin.so";
  auto server = Start({"--plugin", path});
  EXPECT_TRUE(server->WaitForLine("failed to load plugin " + path + ": .*No such file"))
      << server->Output();
  server->Send("status\n");
  EXPECT_TRUE(server->WaitForLine(EndsWith("plugin: not loaded")));
  server->Send("quit\n");
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
}

// A FIFO at the config path: the plugin's Load blocks in opening it, as on a hung network
// mount, until something writes to it.
class BlockingConfig : public DevServerTest {
 protected:
  void SetUp() override {
    DevServerTest::SetUp();
    RemoveConfig();
    ASSERT_EQ(mkfifo(ConfigPath().c_str(), 0600), 0);
  }

  std::string ConfigPath() const { return testing_support::ConfigPathIn(ServerDir()).string(); }

  std::string Warning() const {
    return EndsWith("the plugin's Load has not returned after 5 s: it may be waiting on reading " +
                    ConfigPath());
  }
};

TEST_F(BlockingConfig, ALoadStillRunningAfterFiveSecondsIsNamedInTheLog) {
  auto server = Start();
  ASSERT_TRUE(server->WaitForLine(Warning(), 20s)) << server->Output();
  // The writer at last: the load goes on and the server serves as usual.
  std::ofstream(ConfigPath()) << ConfigText(false);
  EXPECT_TRUE(server->WaitForLine("loaded plugin", 10s)) << server->Output();
  server->Send("day.set 9\nquit\n");
  EXPECT_TRUE(server->WaitForLine("\\] day 9 by ")) << server->Output();
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
}

TEST_F(BlockingConfig, RunForStillEndsTheProgramWithALoadThatNeverReturns) {
  auto server = Start({"--run-for", "7"});
  ASSERT_TRUE(server->WaitForLine(Warning(), 20s)) << server->Output();
  EXPECT_TRUE(server->WaitForLine(
      EndsWith("the run is over with the plugin's Load still running: ending without unloading it"),
      30s))
      << server->Output();
  // Not a clean stop: the plugin was never unloaded.
  EXPECT_EQ(server->WaitForExit(10s), 1) << server->Output();
}

}  // namespace
}  // namespace devserver_test
