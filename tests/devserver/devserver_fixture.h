#pragma once

#include "testing/server_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace devserver_test {

inline constexpr const char* kPassword = "correct horse battery staple";

// Every policy off, or only the weekday policy on.
std::string ConfigText(bool follow_week_cycle);

// A temporary server directory holding a config.json, and the real program started on it.
class DevServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void WriteConfig(const std::string& text);
  void RemoveConfig();
  const std::filesystem::path& ServerDir() const { return server_dir_; }
  // The server's own state (XDG_STATE_HOME), a folder apart from the server's: each test
  // starts with none, and its servers share it as one user's do.
  const std::filesystem::path& StateHome() const { return state_home_; }

  // The server on the temporary directory and the built plugin, ticking every 20 ms, with
  // `extra` options after the fixture's own.
  std::unique_ptr<ServerProcess> Start(const std::vector<std::string>& extra = {},
                                       const std::map<std::string, std::string>& env = {},
                                       const ServerProcess::Streams& streams = {});
  // The same, with RCON on an ephemeral port behind kPassword; `port` gets the one bound.
  std::unique_ptr<ServerProcess> StartWithRcon(int& port,
                                               const std::vector<std::string>& extra = {},
                                               const ServerProcess::Streams& streams = {});

 private:
  std::filesystem::path server_dir_;
  std::filesystem::path state_home_;
};

// The regex for a log line that ends with `text`, taken literally.
std::string EndsWith(const std::string& text);

// The file's content; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Whether a line of the file matches `pattern` within `timeout`, the file read again and again.
bool WaitForFileLine(const std::filesystem::path& path, const std::string& pattern,
                     std::chrono::milliseconds timeout = 5s);

// The lines of `output` that match `pattern` (ECMAScript regex, searched anywhere in the line).
std::vector<std::string> LinesMatching(const std::string& output, const std::string& pattern);

}  // namespace devserver_test
