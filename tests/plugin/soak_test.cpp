// Ten thousand loads and unloads through the host's loader: every round must leave the host as
// it found it, and the process must not grow from the first thousand rounds to the last.
#include "tests/plugin_fixture.h"

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>

#include <spdlog/sinks/null_sink.h>

namespace {

using testing_support::PluginTest;

constexpr int kRounds = 10'000;
constexpr int kWarmUpRounds = 1'000;
// Allocator caches and page granularity move the resident size a little; a leak of some 30
// bytes a round or more would pass this over the 9,000 rounds that follow the warm-up.
constexpr std::int64_t kGrowthToleranceBytes = 256 << 10;

// The runtimes of AddressSanitizer and ThreadSanitizer keep memory of their own for every
// dlopen (a few kilobytes a round even for an empty library), so under them the resident size
// says nothing about the plugin; LeakSanitizer's check at exit takes its place there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kResidentSizeTellsLeaks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kResidentSizeTellsLeaks = false;
#else
constexpr bool kResidentSizeTellsLeaks = true;
#endif
#else
constexpr bool kResidentSizeTellsLeaks = true;
#endif

// Valgrind too keeps memory of its own for every dlopen; its leak summary says it all there.
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
bool UnderValgrind() { return RUNNING_ON_VALGRIND != 0; }
#else
bool UnderValgrind() { return false; }
#endif

// Every policy on, and a reset limit that every day number reaches, so each round writes five
// times: the four policies at their first call after the load, then day.set.
constexpr const char* kAllPoliciesOn =
    R"({"ForceDay": true, "DayToForce": 3, "FollowWeekCycle": true, "ResetWhenReachDay": true,
        "DayToReset": 0, "DayToSetWhenReset": 5, "FollowMonthDayNumber": true})";
constexpr int kWritesPerRound = 5;

std::int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t total_pages = 0;
  std::int64_t resident_pages = 0;
  statm >> total_pages >> resident_pages;
  return resident_pages * sysconf(_SC_PAGESIZE);
}

struct SoakCase {
  const char* name;
  std::string config;
  bool loads;
};

void PrintTo(const SoakCase& c, std::ostream* out) { *out << c.name; }

const SoakCase kSoakCases[] = {
    {"all_policies_on", kAllPoliciesOn, true},
    // Fails at the parse, before anything but day.set is registered.
    {"parse_error", R"({"ForceDay": tru})", false},
    // Fails in Load after three policies are registered: the most the failed load leaves behind.
    {"late_type_error",
     R"({"ForceDay": true, "DayToForce": 3, "FollowWeekCycle": true, "ResetWhenReachDay": true,
         "DayToReset": 0, "DayToSetWhenReset": 5, "FollowMonthDayNumber": 1})",
     false},
};

class Soak : public PluginTest, public ::testing::WithParamInterface<SoakCase> {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    // A sink that keeps nothing, so the host's own log lines do not grow the process.
    RestartHost({}, {std::make_shared<spdlog::sinks::null_sink_mt>()});
    WriteConfig(GetParam().config);
  }

  ::testing::AssertionResult Round() {
    const standin::LoadOutcome outcome = TryLoadPlugin();
    if (outcome.loaded != GetParam().loads) {
      return ::testing::AssertionFailure()
             << "load outcome " << outcome.loaded << ": " << outcome.error;
    }
    if (outcome.loaded) {
      host_.FireTimers();
      host_.RunConsole(u"day.set 42");
      host_.UnloadPlugin();
    }
    return Check(outcome.loaded ? kWritesPerRound : 0);
  }

  ::testing::AssertionResult Check(std::size_t writes) {
    if (!HeldIds().empty()) return ::testing::AssertionFailure() << "ids still held";
    if (LiveBlocks() != 0) return ::testing::AssertionFailure() << LiveBlocks() << " live blocks";
    if (host_.Allocator().GetCounts().refused_frees != 0) {
      return ::testing::AssertionFailure() << "a foreign free";
    }
    if (ForcedUpdates() != writes) {
      return ::testing::AssertionFailure() << ForcedUpdates() << " writes, not " << writes;
    }
    if (writes > 0 && Day() != 42) return ::testing::AssertionFailure() << "day " << Day();
    // The host's records of calls and writes are its instrumentation, not the plugin's memory.
    host_.Registry().ClearCalls();
    host_.Game().ClearForcedUpdates();
    return ::testing::AssertionSuccess();
  }
};

TEST_P(Soak, EveryRoundLeavesTheHostCleanAndTheProcessDoesNotGrow) {
  std::int64_t after_warm_up = 0;
  for (int round = 1; round <= kRounds; ++round) {
    ASSERT_TRUE(Round()) << "round " << round;
    if (round == kWarmUpRounds) after_warm_up = ResidentBytes();
  }
  const std::int64_t growth = ResidentBytes() - after_warm_up;
  RecordProperty("resident_growth_bytes", std::to_string(growth));
  if (kResidentSizeTellsLeaks && !UnderValgrind()) {
    EXPECT_LE(growth, kGrowthToleranceBytes)
        << "resident after " << kWarmUpRounds << " rounds: " << after_warm_up;
  }
}

INSTANTIATE_TEST_SUITE_P(Configurations, Soak, ::testing::ValuesIn(kSoakCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
