// --check's account of config.json's text (where each member stands, the keys the plugin
// ignores, the slips and repeats) against the number of members: its time should grow with it
// in a straight line. 40,000 unknown keys took 10 s when each key was looked up among all
// before it.
#include "devserver/check/config_annotation.h"
#include "devserver/check/config_warnings.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string ManyUnknownKeys(std::int64_t count) {
  std::string text = R"({"ForceDay": false, "DayToForce": 1, "FollowWeekCycle": true,
    "ResetWhenReachDay": false, "DayToReset": 365, "DayToSetWhenReset": 1)";
  for (std::int64_t key = 0; key < count; ++key) {
    text += ",\n  \"Unknown" + std::to_string(key) + "\": " + std::to_string(key);
  }
  return text + "}\n";
}

void BM_CheckAccountOfUnknownKeys(benchmark::State& state) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("horolane-check-bench-" + std::to_string(state.range(0)));
  std::ofstream(path, std::ios::binary) << ManyUnknownKeys(state.range(0));
  std::size_t warnings = 0;
  for (auto _ : state) {
    const devserver::check::ConfigAnnotation annotation =
        devserver::check::AnnotateConfig(path.string());
    warnings = devserver::check::WarningsOf(annotation, {}).size();
    benchmark::DoNotOptimize(warnings);
  }
  std::filesystem::remove(path);
  if (warnings != static_cast<std::size_t>(state.range(0))) {
    state.SkipWithError("not every unknown key was told");
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CheckAccountOfUnknownKeys)
    ->Arg(2'000)
    ->Arg(20'000)
    ->Arg(40'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
