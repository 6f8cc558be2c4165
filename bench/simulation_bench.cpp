// A simulated month with a tick of one second: the development server's game loop, the plugin's
// policies and the record of their writes in virtual time, as fast as the machine allows. The
// log goes to a sink that keeps nothing, so the figure leaves out the terminal.
#include "bench/bench_host.h"
#include "bench/ratio_reporter.h"
#include "devserver/loop/game_loop.h"
#include "devserver/loop/virtual_time_ticks.h"
#include "devserver/record/write_ledger.h"
#include "standin/clock_source.h"

#include <benchmark/benchmark.h>

#include <asio/io_context.hpp>

#include <chrono>

namespace {

constexpr int kDays = 30;
constexpr std::int64_t kDayTicks = 86'400 * platform::kTicksPerSecond;

// One month from a fresh load, so that every policy starts with its first call due.
double SimulateMonth(bench::BenchHost& bench_host) {
  standin::Host& host = bench_host.Host();
  const auto began = std::chrono::steady_clock::now();
  platform::UseSimulatedClock(bench::kSundayNoon, 0.0);
  devserver::record::WriteLedger ledger(host, bench::SummaryOnly());
  const standin::Subscription recorded =
      host.OnForcedUpdate([&](const standin::ForcedUpdate& update) {
        ledger.Record(update.writer, update.day_number);
      });
  if (const std::string error = bench_host.Load(); !error.empty()) throw std::runtime_error(error);
  asio::io_context game;
  devserver::loop::VirtualTimeTicks ticks(game, std::chrono::seconds(1), kDays * kDayTicks, [] {});
  devserver::loop::GameLoop loop(host, ticks, ledger, 120);
  loop.Start();
  game.run();
  benchmark::DoNotOptimize(ledger.Summary());
  host.UnloadPlugin();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

void BM_SimulatedMonth(benchmark::State& state) {
  bench::BenchHost bench_host(state.range(0) == 0 ? bench::WeekdayOnlyConfig()
                                                  : bench::AllPoliciesConfig());
  double seconds = 0;
  for (auto _ : state) seconds += SimulateMonth(bench_host);
  platform::UseSystemClock();
  const double days = kDays * static_cast<double>(state.iterations());
  state.counters["simulated_days_per_second"] = days / seconds;
  state.counters["seconds_per_simulated_week"] = 7 * seconds / days;
}
BENCHMARK(BM_SimulatedMonth)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("all_policies")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

const bool kComparisons = [] {
  using Kind = bench::Comparison::Kind;
  for (const char* name :
       {"BM_SimulatedMonth/all_policies:0", "BM_SimulatedMonth/all_policies:1"}) {
    bench::Compare({Kind::kValue, name, "", "simulated_days_per_second", {}});
    bench::Compare({Kind::kValue, name, "", "seconds_per_simulated_week", 5});
  }
  return true;
}();

}  // namespace
