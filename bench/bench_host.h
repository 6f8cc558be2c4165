#pragma once

#include "devserver/record/write_ledger.h"
#include "platform/wall_clock.h"
#include "standin/host.h"
#include "testing/config_file.h"

#include <cstdint>
#include <filesystem>
#include <string>

// A stand-in host of the benchmark's own, freshly started, with a sink that keeps nothing, a
// temporary server directory holding `config`, and the system's wall clock.
namespace bench {

using testing_support::QuietConfig;
std::string AllPoliciesConfig();
// The weekday policy alone.
std::string WeekdayOnlyConfig();

// Where the benchmarks that simulate set their clock: a Sunday noon, UTC.
inline constexpr std::int64_t kSundayNoon = 1'797'768'000 * platform::kTicksPerSecond;
// What a simulation's ledger keeps there: the summary alone, no files.
devserver::record::LedgerOutputs SummaryOnly();

class BenchHost {
 public:
  explicit BenchHost(const std::string& config);
  BenchHost(const BenchHost&) = delete;
  BenchHost& operator=(const BenchHost&) = delete;
  ~BenchHost();

  // The error when the plugin did not load; empty when it did.
  std::string Load();
  standin::Host& Host() { return host_; }
  std::uint64_t GameAllocations();

 private:
  standin::Host host_;
  std::filesystem::path server_dir_;
};

}  // namespace bench
