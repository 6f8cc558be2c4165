/*
 * Gives each test a temporary server directory with a config file and a host that looks there, and
 * clears them away afterwards. The config helpers work through server_dir_, which SetUp has to
 * fill first, while the host learns the same directory through SetCurrentDir.
 */
#include "tests/plugin_fixture.h"

#include <cstdlib>
#include <fstream>
#if defined(_WIN32)
#include <random>
#endif

namespace testing_support {

// base_sink calls this with its mutex held, the one Records takes. The message only views text
// owned by the logging call, so each part is copied.
void CapturingSink::sink_it_(const spdlog::details::log_msg& message) {
  spdlog::memory_buf_t line;
  formatter_->format(message, line);
  records_.push_back({std::string(message.logger_name.data(), message.logger_name.size()),
                      std::string(message.payload.data(), message.payload.size()),
                      std::string(line.data(), line.size())});
}

#if defined(_WIN32)
namespace {

// A new directory of the temporary folder, or an empty path; Windows has no mkdtemp.
std::filesystem::path FreshDirectory() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto candidate =
        std::filesystem::temp_directory_path() / ("horolane-test-" + std::to_string(random()));
    std::error_code error;
    // True only for a directory made by this call, so a name already taken leads to another try.
    if (std::filesystem::create_directory(candidate, error)) return candidate;
  }
  return {};
}

}  // namespace
#endif

void PluginTest::SetUp() {
#if defined(_WIN32)
  server_dir_ = FreshDirectory();
  ASSERT_FALSE(server_dir_.empty());
#else
  std::string pattern = (std::filesystem::temp_directory_path() / "horolane-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern then holds the real path. A failed
  // assertion ends SetUp, and gtest skips the test body.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  server_dir_ = pattern;
#endif
  host_.SetCurrentDir(server_dir_.string());
  WriteConfig(QuietConfig());
#if !defined(_WIN32)
  SetClock(17'662'176'000'000'000);  // 2025-12-20 12:00 UTC
#endif
}

void PluginTest::TearDown() {
  // The plugin goes first, while its clock and directory are still in place.
  host_.UnloadPlugin();
#if !defined(_WIN32)
  platform::UseSystemClock();
#endif
  std::error_code ignored;
  std::filesystem::remove_all(server_dir_, ignored);
}

std::filesystem::path PluginTest::ConfigPath() const { return ConfigPathIn(server_dir_); }

void PluginTest::WriteConfig(const std::string& bytes) {
  std::filesystem::create_directories(ConfigPath().parent_path());
  // The temporary stream closes at the end of the statement, so the bytes are written out before a
  // load can follow.
  std::ofstream(ConfigPath(), std::ios::binary | std::ios::trunc) << bytes;
}

void PluginTest::RemoveConfig() { std::filesystem::remove(ConfigPath()); }

void PluginTest::PlaceConfig(const std::optional<std::string>& file) {
  if (file) {
    WriteConfig(*file);
  } else {
    RemoveConfig();
  }
}

void PluginTest::RestartHost(standin::GameLayout layout, ::LogSinks sinks) {
  host_storage_.reset();
  host_storage_.emplace(std::move(layout), std::move(sinks));
  // A fresh host has not been told the directory; the config file in it is still the test's own.
  host_.SetCurrentDir(server_dir_.string());
}

void PluginTest::LoadPlugin() {
  const standin::LoadOutcome outcome = TryLoadPlugin();
  // A failed assertion returns only from this helper, so the lines after the call in a test body
  // still run.
  ASSERT_TRUE(outcome.loaded) << outcome.error;
}

std::vector<std::string> PluginTest::HeldIds() {
  std::vector<std::string> held;
  for (auto channel :
       {standin::Channel::kConsole, standin::Channel::kRcon, standin::Channel::kTimer}) {
    for (const std::string& id : host_.Registry().Held(channel)) {
      held.push_back(std::string(standin::ChannelName(channel)) + ":" + id);
    }
  }
  return held;
}

}  // namespace testing_support
