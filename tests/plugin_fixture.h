#pragma once

#include "standin/clock_source.h"
#include "standin/host.h"
#include "testing/config_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>

namespace testing_support {

// A host sink that keeps every record it is given, with the line its formatter made.
class CapturingSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  struct Record {
    std::string logger;
    std::string payload;
    std::string line;
  };

  std::vector<Record> Records() {
    const std::lock_guard lock(mutex_);
    return records_;
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override;
  void flush_() override {}

 private:
  std::vector<Record> records_;
};

// A stand-in host of the test's own, freshly started, with a capturing sink, a temporary server
// directory holding QuietConfig() and a clock that stands still at a known instant.
class PluginTest : public ::testing::Test {
 protected:
  static constexpr const char* kPluginPath = HOROLANE_PLUGIN_PATH;

  void SetUp() override;
  void TearDown() override;

  // The bytes as they stand, written in binary.
  void WriteConfig(const std::string& bytes);
  void RemoveConfig();
  // The file's bytes at the config path, or no file there.
  void PlaceConfig(const std::optional<std::string>& file);
  std::filesystem::path ConfigPath() const;

  // Loads the plugin and expects the load to succeed.
  void LoadPlugin();
  standin::LoadOutcome TryLoadPlugin() { return host_.LoadPlugin(kPluginPath); }

  // The clock stands at `ticks` (wall-clock ticks) until set again; on Windows the host moves
  // the plugin's clock reads onto it at each load.
  void SetClock(std::int64_t ticks) { platform::UseSimulatedClock(ticks, 0.0); }

  std::int32_t Day() { return host_.Game().DayNumber(); }
  std::size_t LiveBlocks() { return host_.Allocator().GetCounts().live_blocks; }
  std::size_t ForcedUpdates() { return host_.Game().ForcedUpdates().size(); }
  // Registrations the plugin holds with the host, on every channel.
  std::vector<std::string> HeldIds();

  // Ends the test's host and starts a fresh one in its place, over `sinks`, with the server
  // directory kept; host_ names the new one.
  void RestartHost(standin::GameLayout layout, ::LogSinks sinks);

  std::shared_ptr<CapturingSink> sink_ = std::make_shared<CapturingSink>();
  std::filesystem::path server_dir_;

 private:
  // In place, so that a restarted host lives where the first one did.
  std::optional<standin::Host> host_storage_;

 protected:
  standin::Host& host_ = host_storage_.emplace(standin::GameLayout{}, ::LogSinks{sink_});
};

}  // namespace testing_support
