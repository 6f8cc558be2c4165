/*
 * Sets up a plugin host in a fresh temporary directory for one benchmark and takes it down again.
 * The constructor writes the configuration but leaves the plugin unloaded; Load brings it in
 * later, and callers check its text because a failed load is reported there. The destructor
 * unloads the plugin before it deletes the directory.
 */
#include "bench/bench_host.h"

#include "standin/clock_source.h"

#include <spdlog/sinks/null_sink.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace bench {

std::string AllPoliciesConfig() {
  return R"({"ForceDay": true, "DayToForce": 3, "FollowWeekCycle": true,
             "ResetWhenReachDay": true, "DayToReset": 0, "DayToSetWhenReset": 5,
             "FollowMonthDayNumber": true})";
}

std::string WeekdayOnlyConfig() { return QuietConfig(R"("FollowWeekCycle": true)"); }

devserver::record::LedgerOutputs SummaryOnly() {
  devserver::record::LedgerOutputs outputs;
  outputs.summary = true;
  return outputs;
}

BenchHost::BenchHost(const std::string& config)
    : host_({}, {std::make_shared<spdlog::sinks::null_sink_mt>()}) {
  platform::UseSystemClock();
  std::string pattern = (std::filesystem::temp_directory_path() / "horolane-bench-XXXXXX").string();
  // mkdtemp writes the name it picked over the X's, so server_dir_ can be set only after this
  // call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  server_dir_ = pattern;
  host_.SetCurrentDir(server_dir_.string());
  const auto path = testing_support::ConfigPathIn(server_dir_);
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, which flushes the file before Load
  // can need it.
  std::ofstream(path) << config;
}

BenchHost::~BenchHost() {
  host_.UnloadPlugin();
  std::error_code ignored;
  // With an error_code a failed removal is ignored instead of throwing out of a destructor.
  std::filesystem::remove_all(server_dir_, ignored);
}

std::string BenchHost::Load() {
  const standin::LoadOutcome outcome = host_.LoadPlugin(HOROLANE_PLUGIN_PATH);
  return outcome.loaded ? "" : "the plugin did not load: " + outcome.error;
}

// A running total that frees do not lower; callers subtract an earlier reading.
std::uint64_t BenchHost::GameAllocations() {
  const auto counts = host_.Allocator().GetCounts();
  return counts.mallocs + counts.reallocs;
}

}  // namespace bench
