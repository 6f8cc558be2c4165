/*
 * Gives each test a temporary server directory and a separate state directory, runs the server
 * program on them, and supplies helpers that search text line by line. SetUp leaves a config with
 * the policies off, so a test that needs another calls WriteConfig or RemoveConfig before Start.
 * StartWithRcon goes through Start, then learns its port from the server's log.
 */
#include "tests/devserver/devserver_fixture.h"

#include "testing/config_file.h"

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace devserver_test {

std::string ConfigText(bool follow_week_cycle) {
  return testing_support::QuietConfig(follow_week_cycle ? R"("FollowWeekCycle": true)" : "");
}

std::string EndsWith(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  // In the replacement `$&` is the matched character and the backslash is literal, so "commands:
  // (none)" becomes "commands: \(none\)$".
  return std::regex_replace(text, special, R"(\$&)") + "$";
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  // A file that did not open inserts nothing and only sets the stream's fail bit, so the result is
  // an empty string.
  text << in.rdbuf();
  return text.str();
}

bool WaitForFileLine(const std::filesystem::path& path, const std::string& pattern,
                     std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The file is read at least once, even with a zero timeout.
  do {
    if (!LinesMatching(ReadFile(path), pattern).empty()) return true;
    std::this_thread::sleep_for(20ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

std::vector<std::string> LinesMatching(const std::string& output, const std::string& pattern) {
  const std::regex expression(pattern);
  std::vector<std::string> lines;
  std::istringstream in(output);
  // getline strips the newline, so a `$` in the pattern means the end of each line; a last line
  // without a newline counts too.
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, expression)) lines.push_back(line);
  }
  return lines;
}

void DevServerTest::SetUp() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "horolane-devserver-XXXXXX").string();
  // mkdtemp fills in the X's in place, so the string holds the real name only after this call. On
  // failure the test body is skipped but TearDown still runs, and remove_all on a still empty path
  // does nothing.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  server_dir_ = pattern;
  std::string state = (std::filesystem::temp_directory_path() / "horolane-state-XXXXXX").string();
  ASSERT_NE(mkdtemp(state.data()), nullptr);
  state_home_ = state;
  WriteConfig(ConfigText(false));
}

void DevServerTest::TearDown() {
  // With an error code remove_all reports a failed deletion there instead of throwing out of
  // TearDown.
  std::error_code ignored;
  std::filesystem::remove_all(server_dir_, ignored);
  std::filesystem::remove_all(state_home_, ignored);
}

void DevServerTest::WriteConfig(const std::string& text) {
  const auto path = testing_support::ConfigPathIn(server_dir_);
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, so the whole text is written before a
  // server starts.
  std::ofstream(path, std::ios::trunc) << text;
}

// Only the file goes; its parent directory stays, so a test can put a directory or a FIFO at the
// same path.
void DevServerTest::RemoveConfig() {
  std::filesystem::remove(testing_support::ConfigPathIn(server_dir_));
}

std::unique_ptr<ServerProcess> DevServerTest::Start(const std::vector<std::string>& extra,
                                                    const std::map<std::string, std::string>& env,
                                                    const ServerProcess::Streams& streams) {
  std::vector<std::string> args = {"--server-dir",       server_dir_.string(), "--plugin",
                                   HOROLANE_PLUGIN_PATH, "--tick-ms",          "20"};
  // Tests repeat options such as --plugin or --tick-ms here and rely on the later value winning.
  args.insert(args.end(), extra.begin(), extra.end());
  std::map<std::string, std::string> environment = env;
  // emplace keeps an existing key, so an XDG_STATE_HOME passed by the caller wins over the
  // fixture's.
  environment.emplace("XDG_STATE_HOME", state_home_.string());
  return std::make_unique<ServerProcess>(args, environment, std::vector<std::string>{}, streams);
}

std::unique_ptr<ServerProcess> DevServerTest::StartWithRcon(int& port,
                                                            const std::vector<std::string>& extra,
                                                            const ServerProcess::Streams& streams) {
  // Port 0 lets the system pick a free port, so servers running side by side do not collide.
  std::vector<std::string> args = {"--rcon-port", "0"};
  args.insert(args.end(), extra.begin(), extra.end());
  auto server = Start(args, {{"HOROLANE_RCON_PASSWORD", kPassword}}, streams);
  const auto listening = server->WaitForLine(R"(RCON listening on 127\.0\.0\.1:(\d+)$)");
  port = listening ? std::stoi(listening->groups.at(0)) : 0;
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value: the caller
  // gets the server even after a failure, with `port` 0 if no listening line came.
  EXPECT_NE(port, 0) << server->Output();
  EXPECT_TRUE(server->WaitForLine("loaded plugin")) << server->Output();
  return server;
}

}  // namespace devserver_test
