// A policy callback that is not due costs one reading of the wall clock and one comparison:
// measured against that reading alone, with the allocations of each call counted.
#include "bench/allocation_counter.h"
#include "bench/bench_host.h"
#include "bench/ratio_reporter.h"
#include "platform/wall_clock.h"

#include <benchmark/benchmark.h>

#include <time.h>

namespace {

// The system call (through the vDSO) beneath every clock read, without the clock source.
void BM_ClockGettime(benchmark::State& state) {
  for (auto _ : state) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    benchmark::DoNotOptimize(now);
  }
}
BENCHMARK(BM_ClockGettime);

void BM_BareClockRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::WallClockTicks());
}
BENCHMARK(BM_BareClockRead);

const char16_t* const kPolicies[] = {u"forceday", u"forceweekday", u"resetdays", u"forcemonthday"};

void BM_PolicyNotDue(benchmark::State& state) {
  bench::BenchHost bench_host(bench::AllPoliciesConfig());
  if (const std::string error = bench_host.Load(); !error.empty()) {
    return state.SkipWithError(error.c_str());
  }
  const ArkApi::TimerCallback callback =
      bench_host.Host().Registry().TimerCallbackOf(kPolicies[state.range(0)]);
  // The plugin's own function, as the host's function object holds it: the figure is the
  // plugin's call, not the host's dispatch through std::function.
  void (*const* plain)() = callback.target<void (*)()>();
  if (plain == nullptr)
    return state.SkipWithError("the policy is not registered as a plain function");
  void (*const policy)() = *plain;
  policy();  // due at the first call after the load; waiting for minutes from here
  const std::uint64_t heap_before = bench::HeapAllocations();
  const std::uint64_t game_before = bench_host.GameAllocations();
  for (auto _ : state) policy();
  const auto calls = static_cast<double>(state.iterations());
  state.counters["heap_allocs_per_call"] =
      static_cast<double>(bench::HeapAllocations() - heap_before) / calls;
  state.counters["game_allocs_per_call"] =
      static_cast<double>(bench_host.GameAllocations() - game_before) / calls;
  state.counters["writes"] = static_cast<double>(bench_host.Host().Game().ForcedUpdates().size());
}
BENCHMARK(BM_PolicyNotDue)->DenseRange(0, 3)->ArgName("policy");

const bool kComparisons = [] {
  using Kind = bench::Comparison::Kind;
  bench::Compare({Kind::kRatio, "BM_BareClockRead", "BM_ClockGettime", "time", {}});
  for (int policy = 0; policy < 4; ++policy) {
    const std::string name = "BM_PolicyNotDue/policy:" + std::to_string(policy);
    bench::Compare({Kind::kRatio, name, "BM_BareClockRead", "time", 1.2});
    bench::Compare({Kind::kRatio, name, "BM_ClockGettime", "time", 1.05});
    bench::Compare({Kind::kValue, name, "", "heap_allocs_per_call", 0});
    bench::Compare({Kind::kValue, name, "", "game_allocs_per_call", 0});
  }
  return true;
}();

}  // namespace
