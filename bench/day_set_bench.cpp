// day.set 42 through the host's console dispatch, against the same dispatch of a command that
// does nothing, with the game allocator's allocations of each call counted.
#include "bench/allocation_counter.h"
#include "bench/bench_host.h"
#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <string_view>

namespace {

void Noop(APlayerController*, FString*, bool) {}

void RunConsoleLoop(benchmark::State& state, bench::BenchHost& bench_host,
                    std::u16string_view line) {
  standin::Host& host = bench_host.Host();
  const std::uint64_t heap_before = bench::HeapAllocations();
  const std::uint64_t game_before = bench_host.GameAllocations();
  std::uint64_t calls = 0;
  for (auto _ : state) {
    if (!host.RunConsole(line)) return state.SkipWithError("no command matched");
    // The host's record of writes is its own instrumentation; kept from growing.
    if ((++calls & 1023) == 0) host.Game().ClearForcedUpdates();
  }
  const auto per_call = [&](std::uint64_t count) {
    return static_cast<double>(count) / static_cast<double>(state.iterations());
  };
  const double heap = per_call(bench::HeapAllocations() - heap_before);
  const double game = per_call(bench_host.GameAllocations() - game_before);
  state.counters["heap_allocs_per_call"] = heap;
  state.counters["game_allocs_per_call"] = game;
  // The stand-in game allocator books every block it hands out in one heap node; what is left
  // is heap taken by anything else.
  state.counters["other_heap_allocs_per_call"] = heap - game;
}

void BM_ConsoleDispatchNoop(benchmark::State& state) {
  bench::BenchHost bench_host(bench::QuietConfig());
  const FString id("noop");
  bench_host.Host().Registry().AddConsoleCommand(id, ArkApi::ConsoleCallback(Noop));
  RunConsoleLoop(state, bench_host, u"noop 42");
}
BENCHMARK(BM_ConsoleDispatchNoop);

void BM_DaySetConsole(benchmark::State& state) {
  bench::BenchHost bench_host(bench::QuietConfig());
  if (const std::string error = bench_host.Load(); !error.empty()) {
    return state.SkipWithError(error.c_str());
  }
  RunConsoleLoop(state, bench_host, u"day.set 42");
  if (bench_host.Host().Game().DayNumber() != 42) state.SkipWithError("day.set did not write");
}
BENCHMARK(BM_DaySetConsole);

const bool kComparisons = [] {
  using Kind = bench::Comparison::Kind;
  bench::Compare({Kind::kRatio, "BM_DaySetConsole", "BM_ConsoleDispatchNoop", "time", {}});
  // What the plugin allocates beyond the host's own copy of the line: the two pieces and the
  // array that holds them.
  bench::Compare(
      {Kind::kDifference, "BM_DaySetConsole", "BM_ConsoleDispatchNoop", "game_allocs_per_call", 3});
  bench::Compare({Kind::kValue, "BM_DaySetConsole", "", "other_heap_allocs_per_call", 0});
  return true;
}();

}  // namespace
