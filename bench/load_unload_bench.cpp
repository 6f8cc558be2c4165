// One Load and Unload of the plugin through the host's loader, with a small configuration,
// against loading and unloading a library that has the plugin's dependencies and no code.
#include "bench/allocation_counter.h"
#include "bench/bench_host.h"
#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

namespace {

void BM_DlopenEmptyLibrary(benchmark::State& state) {
  for (auto _ : state) {
    void* library = dlopen(HOROLANE_EMPTY_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return state.SkipWithError(dlerror());
    dlclose(library);
  }
}
BENCHMARK(BM_DlopenEmptyLibrary);

void BM_LoadUnloadCycle(benchmark::State& state) {
  bench::BenchHost bench_host(bench::QuietConfig());
  standin::Host& host = bench_host.Host();
  const std::uint64_t heap_before = bench::HeapAllocations();
  const std::uint64_t game_before = bench_host.GameAllocations();
  for (auto _ : state) {
    if (const std::string error = bench_host.Load(); !error.empty()) {
      return state.SkipWithError(error.c_str());
    }
    host.UnloadPlugin();
    host.Registry().ClearCalls();
  }
  const auto per_cycle = [&](std::uint64_t count) {
    return static_cast<double>(count) / static_cast<double>(state.iterations());
  };
  state.counters["heap_allocs_per_cycle"] = per_cycle(bench::HeapAllocations() - heap_before);
  state.counters["game_allocs_per_cycle"] = per_cycle(bench_host.GameAllocations() - game_before);
}
BENCHMARK(BM_LoadUnloadCycle);

const bool kComparisons = [] {
  bench::Compare(
      {bench::Comparison::Kind::kRatio, "BM_LoadUnloadCycle", "BM_DlopenEmptyLibrary", "time", {}});
  return true;
}();

}  // namespace
