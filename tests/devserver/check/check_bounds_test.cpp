// --check tells only what it learned: of one reading of the file, within bounds it states, with
// no scratch file left behind however it ends, and the same word on a time zone as the server.
#include "testing/config_file.h"
#include "tests/devserver/devserver_fixture.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

namespace devserver_test {
namespace {

using testing_support::QuietConfig;

class CheckBounds : public DevServerTest {
 protected:
  void SetUp() override {
    DevServerTest::SetUp();
    std::filesystem::create_directory(Scratch());
  }
  // The temporary folder of the checks started here.
  std::filesystem::path Scratch() const { return ServerDir() / "tmp"; }
  std::unique_ptr<ServerProcess> Check(std::vector<std::string> options,
                                       std::map<std::string, std::string> env = {}) {
    options.insert(options.begin(), "--check");
    env.emplace("TMPDIR", Scratch().string());
    env.emplace("TZ", "UTC0");
    return Start(options, env);
  }
  bool ScratchIsEmpty() const { return std::filesystem::is_empty(Scratch()); }
  // Whether a scratch server directory comes to be within `timeout`.
  bool WaitForScratch(std::chrono::milliseconds timeout = 10s) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (ScratchIsEmpty() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(10ms);
    }
    return !ScratchIsEmpty();
  }
};

// A check stopped by a signal inside the plugin's load left its scratch copy behind (SIGTERM),
// or was not stopped at all (Ctrl-C during a long one).
TEST_F(CheckBounds, ASignalStopsTheCheckAndItsScratchFilesGo) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    auto check = Check({"--plugin", HOROLANE_STALLING_LIBRARY_PATH});
    ASSERT_TRUE(WaitForScratch()) << check->Output();
    check->Signal(signal);
    EXPECT_EQ(check->WaitForExit(10s), 128 + signal) << check->Output();
    EXPECT_TRUE(ScratchIsEmpty());
  }
}

TEST_F(CheckBounds, ItsScratchFilesGoWhetherTheCheckPassesOrFails) {
  struct EndCase {
    const char* name;
    std::string config;
    std::string plugin;
    int status;
  };
  for (const EndCase& c :
       {EndCase{"Passes", QuietConfig(R"("ResetWhenReachDay": true)"), HOROLANE_PLUGIN_PATH, 0},
        EndCase{"PluginRefusesTheFile", "{", HOROLANE_PLUGIN_PATH, 1},
        EndCase{"NotThePlugin", QuietConfig(), HOROLANE_NOT_THE_PLUGIN_PATH, 1}}) {
    SCOPED_TRACE(c.name);
    WriteConfig(c.config);
    auto check = Check({"--plugin", c.plugin});
    EXPECT_EQ(check->WaitForExit(30s), c.status) << check->Output();
    EXPECT_TRUE(ScratchIsEmpty());
  }
}

// The plugin reads a scratch copy of the file: without a temporary folder to hold it, the check
// is one the program could not do, told in one line after what it had printed, never aborted.
TEST_F(CheckBounds, WithoutATemporaryFolderTheCheckFailsInOneLine) {
  auto check = Check({}, {{"TMPDIR", (ServerDir() / "none").string()}});
  EXPECT_EQ(check->WaitForExit(30s), 3) << check->Output() << check->Errors();
  EXPECT_EQ(LinesMatching(check->Output(), "^config.json: ").size(), 1u) << check->Output();
  EXPECT_EQ(LinesMatching(check->Errors(),
                          "^horolane-devserver: --check could not finish: no "
                          "folder for its scratch files: ")
                .size(),
            1u)
      << check->Errors();
  EXPECT_TRUE(ScratchIsEmpty());
}

// A 2 GB file took 4.2 GB of memory and a 2 GB copy in the temporary folder. Sparse here: the
// check reads no more than its bound of it.
TEST_F(CheckBounds, AFileOverTheBoundIsNotReadAndTheReportSaysSo) {
  WriteConfig(QuietConfig());
  for (const std::uintmax_t size : {std::uintmax_t{1024 * 1024 + 1}, std::uintmax_t{2} << 30}) {
    SCOPED_TRACE(size);
    std::filesystem::resize_file(testing_support::ConfigPathIn(ServerDir()), size);
    auto check = Check({"--strict"});
    EXPECT_EQ(check->WaitForExit(30s), 1) << check->Output();
    EXPECT_EQ(LinesMatching(check->Output(),
                            "^not checked: the file is longer than the 1 MiB "
                            "--check reads \\(a configuration is a few hundred "
                            "bytes\\)$")
                  .size(),
              1u)
        << check->Output();
    EXPECT_TRUE(ScratchIsEmpty());
  }
  // At the bound, it is read: spaces after the object, which nobody reads.
  std::string text = QuietConfig();
  text.resize(1024 * 1024, ' ');
  WriteConfig(text);
  auto check = Check({});
  EXPECT_EQ(check->WaitForExit(30s), 0) << check->Output();
}

// 40,000 unknown keys took 10 s, each key's account looked up among all before it: each is
// told once, in the file's order, beside the settings read.
TEST_F(CheckBounds, EveryOneOfManyUnknownKeysIsToldOnce) {
  constexpr int kKeys = 40'000;
  std::string members = R"("ForceDay": true, "DayToForce": 9)";
  for (int key = 0; key < kKeys; ++key) members += ", \"Unknown" + std::to_string(key) + "\": 0";
  members += ", \"Unknown7\": 1";  // a repeat, kept last
  WriteConfig(QuietConfig(members));
  auto check = Check({});
  ASSERT_EQ(check->WaitForExit(60s), 0) << check->Output().substr(0, 2000);
  const std::string output = check->Output();
  const std::vector<std::string> unknown =
      LinesMatching(output, "^  \"Unknown\\d+\" is no setting: the plugin ignores it$");
  ASSERT_EQ(unknown.size(), static_cast<std::size_t>(kKeys));
  EXPECT_EQ(unknown.front(), "  \"Unknown0\" is no setting: the plugin ignores it");
  EXPECT_EQ(unknown.back(), "  \"Unknown39999\" is no setting: the plugin ignores it");
  EXPECT_EQ(LinesMatching(output,
                          "^  \"Unknown7\" is given 2 times: the plugin keeps the last, 1 "
                          "at line 2$")
                .size(),
            1u);
  EXPECT_EQ(LinesMatching(output, "^  DayToForce +9$").size(), 1u);
  EXPECT_EQ(LinesMatching(output, "^first tick writes: forceday 9; 9 stands$").size(), 1u);
}

// An editor's rewrites during the check made it contradict itself ("DayToForce 1 is read as 5",
// a value read from one version and written by the plugin from another): every report is now
// of one version, whichever it caught.
TEST_F(CheckBounds, AFileRewrittenDuringTheCheckIsReportedAsOneReading) {
  const std::filesystem::path config = testing_support::ConfigPathIn(ServerDir());
  const std::string versions[] = {QuietConfig(R"("ForceDay": true, "DayToForce": 1)"),
                                  QuietConfig(R"("ForceDay": true, "DayToForce": 5)")};
  WriteConfig(versions[0]);
  std::atomic<bool> done = false;
  std::thread editor([&] {
    for (int turn = 0; !done; ++turn) {
      const std::filesystem::path next = config.string() + ".new";
      std::ofstream(next, std::ios::binary) << versions[turn % 2];
      std::filesystem::rename(next, config);
    }
  });
  for (int round = 0; round < 40; ++round) {
    auto check = Check({});
    EXPECT_EQ(check->WaitForExit(30s), 0) << check->Output();
    const std::string output = check->Output();
    const auto read = LinesMatching(output, "^  DayToForce +([15])$");
    const auto written = LinesMatching(output, "^first tick writes: forceday ([15]); ");
    ASSERT_EQ(read.size(), 1u) << output;
    ASSERT_EQ(written.size(), 1u) << output;
    EXPECT_EQ(read[0].back(), written[0][written[0].find("forceday ") + 9]) << output;
  }
  done = true;
  editor.join();
}

// The C library takes a zone it cannot read for UTC without a word: the check reported in UTC
// with status 0 even with --strict, where the server warns and a simulation refuses.
TEST_F(CheckBounds, ATimeZoneTheSystemCannotReadIsWarnedOfAndFailsStrict) {
  WriteConfig(R"({"ForceDay": false, "DayToForce": 1, "FollowWeekCycle": true,
                  "ResetWhenReachDay": false, "DayToReset": 365, "DayToSetWhenReset": 1})");
  const std::string warning =
      "^  TZ \"Europe/Pari\" names no time zone \\(neither a zone of the time zone database such "
      "as Europe/Paris nor a rule such as CET-1CEST\\): the C library would take it for UTC$";
  for (const bool strict : {false, true}) {
    SCOPED_TRACE(strict);
    auto check = Check(strict ? std::vector<std::string>{"--strict"} : std::vector<std::string>{},
                       {{"TZ", "Europe/Pari"}});
    EXPECT_EQ(check->WaitForExit(30s), strict ? 1 : 0) << check->Output();
    EXPECT_EQ(LinesMatching(check->Output(), warning).size(), 1u) << check->Output();
  }
  auto fine = Check({"--strict"}, {{"TZ", "Europe/Paris"}});
  EXPECT_EQ(fine->WaitForExit(30s), 0) << fine->Output();
}

}  // namespace
}  // namespace devserver_test
