// A simulated tick on which no policy is due, beside its floor: the clock's step and the
// policies' own calls in the tick's own shape, which the game loop and the host can only add to.
#include "bench/ratio_reporter.h"
#include "bench/tick_rig.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <string>

namespace {

void BM_SimulatedTick(benchmark::State& state) {
  bench::TickRig rig(state.range(0));
  if (!rig.Error().empty()) return state.SkipWithError(rig.Error().c_str());
  for (auto _ : state) rig.Tick();
}
BENCHMARK(BM_SimulatedTick)->Arg(1)->Arg(4)->ArgName("policies");

void BM_SimulatedTickFloor(benchmark::State& state) {
  bench::TickRig rig(state.range(0));
  if (!rig.Error().empty()) return state.SkipWithError(rig.Error().c_str());
  for (auto _ : state) rig.Floor();
}
BENCHMARK(BM_SimulatedTickFloor)->Arg(1)->Arg(4)->ArgName("policies");

std::int64_t ThreadNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Steps of one slice: a fraction of a millisecond, and long enough that the reading of the
// thread's clock between two slices (a system call) weighs a thousandth of a step or less.
constexpr int kSlice = 16384;

// The two in turn, a slice of each at a time on the thread's own clock: a change in the
// machine's load, which two benchmarks run seconds apart see differently even interleaved,
// falls on both alike. The ratio of each repetition is its ticks' time over its floor's.
void BM_SimulatedTickBesideFloor(benchmark::State& state) {
  bench::TickRig rig(state.range(0));
  if (!rig.Error().empty()) return state.SkipWithError(rig.Error().c_str());
  std::int64_t tick_ns = 0;
  std::int64_t floor_ns = 0;
  for (auto _ : state) {
    const std::int64_t began = ThreadNanoseconds();
    for (int i = 0; i < kSlice; ++i) rig.Tick();
    const std::int64_t ticked = ThreadNanoseconds();
    for (int i = 0; i < kSlice; ++i) rig.Floor();
    floor_ns += ThreadNanoseconds() - ticked;
    tick_ns += ticked - began;
  }
  const double steps = static_cast<double>(state.iterations()) * kSlice;
  state.counters["tick_ns"] = static_cast<double>(tick_ns) / steps;
  state.counters["floor_ns"] = static_cast<double>(floor_ns) / steps;
  state.counters["tick_over_floor"] = static_cast<double>(tick_ns) / static_cast<double>(floor_ns);
}
BENCHMARK(BM_SimulatedTickBesideFloor)->Arg(1)->Arg(4)->ArgName("policies");

const bool kComparisons = [] {
  using Kind = bench::Comparison::Kind;
  for (const char* policies : {"1", "4"}) {
    const std::string suffix = std::string("/policies:") + policies;
    // Run apart, each repetition against the floor's of the same index: for the record.
    bench::Compare(
        {Kind::kRatio, "BM_SimulatedTick" + suffix, "BM_SimulatedTickFloor" + suffix, "time", {}});
    const std::string beside = "BM_SimulatedTickBesideFloor" + suffix;
    bench::Compare({Kind::kValue, beside, "", "tick_ns", {}});
    bench::Compare({Kind::kValue, beside, "", "floor_ns", {}});
    bench::Compare({Kind::kValue, beside, "", "tick_over_floor", 1.3});
  }
  return true;
}();

}  // namespace
