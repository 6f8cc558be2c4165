// A simulated month with a tick of one second: the development server's game loop, the plugin's
// policies and the record of their writes in virtual time, as fast as the machine allows. The
// log goes to a sink that keeps nothing, so the figure leaves out the terminal. And one
// simulated tick on which no policy is due, beside its floor: the clock's step and the
// policies' own calls, which the game loop can only add to.
#include "bench/bench_host.h"
#include "bench/ratio_reporter.h"
#include "devserver/loop/game_loop.h"
#include "devserver/loop/tick_source.h"
#include "devserver/loop/virtual_time_ticks.h"
#include "devserver/record/write_ledger.h"
#include "standin/clock_source.h"
#include "standin/text.h"

#include <benchmark/benchmark.h>

#include <asio/io_context.hpp>

#include <chrono>
#include <functional>
#include <vector>

namespace {

constexpr int kDays = 30;
constexpr std::int64_t kDayTicks = 86'400 * platform::kTicksPerSecond;
constexpr std::int64_t kStart = 1'797'768'000 * platform::kTicksPerSecond;  // a Sunday noon

// What a simulation's ledger keeps: the summary alone, no files.
devserver::record::LedgerOutputs SummaryOnly() {
  devserver::record::LedgerOutputs outputs;
  outputs.summary = true;
  return outputs;
}

// One month from a fresh load, so that every policy starts with its first call due.
double SimulateMonth(bench::BenchHost& bench_host) {
  standin::Host& host = bench_host.Host();
  const auto began = std::chrono::steady_clock::now();
  platform::UseSimulatedClock(kStart, 0.0);
  devserver::record::WriteLedger ledger(host, SummaryOnly());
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
  bench::BenchHost bench_host(state.range(0) == 0
                                  ? testing_support::QuietConfig(R"("FollowWeekCycle": true)")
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

// Hands the game loop's tick to the benchmark, which steps it itself; nothing is yielded, as no
// timeline is kept.
class HeldTicks final : public devserver::loop::TickSource {
 public:
  void Start(Tick tick, std::function<void()> /*yield*/) override { tick_ = std::move(tick); }
  void Stop() override {}
  const Tick& Held() const { return tick_; }

 private:
  Tick tick_;
};

std::string PoliciesConfig(std::int64_t policies) {
  return policies == 1 ? testing_support::QuietConfig(R"("FollowWeekCycle": true)")
                       : bench::AllPoliciesConfig();
}

// The clock moves one tick of 100 ns per step: in the seconds a benchmark runs, no policy comes
// due again after its first call, which the set-up makes.
struct SteppedClock {
  std::int64_t now = kStart;
  void Step() { platform::UseSimulatedClock(++now, 0.0); }
};

// What VirtualTimeTicks does at each step: the clock moved on, then the game loop's tick.
void BM_SimulatedTick(benchmark::State& state) {
  bench::BenchHost bench_host(PoliciesConfig(state.range(0)));
  standin::Host& host = bench_host.Host();
  SteppedClock clock;
  clock.Step();
  devserver::record::WriteLedger ledger(host, SummaryOnly());
  host.OnForcedUpdate([&](const standin::ForcedUpdate& update) {
    ledger.Record(update.writer, update.day_number);
  });
  if (const std::string error = bench_host.Load(); !error.empty()) {
    return state.SkipWithError(error.c_str());
  }
  HeldTicks ticks;
  devserver::loop::GameLoop loop(host, ticks, ledger, 120);
  loop.Start();
  const devserver::loop::TickSource::Tick& tick = ticks.Held();
  tick(clock.now);  // every policy due at its first call
  for (auto _ : state) {
    clock.Step();
    tick(clock.now);
  }
  platform::UseSystemClock();
}
BENCHMARK(BM_SimulatedTick)->Arg(1)->Arg(4)->ArgName("policies");

// The floor: the same clock steps and each registered policy called directly.
void BM_SimulatedTickFloor(benchmark::State& state) {
  bench::BenchHost bench_host(PoliciesConfig(state.range(0)));
  standin::Host& host = bench_host.Host();
  SteppedClock clock;
  clock.Step();
  if (const std::string error = bench_host.Load(); !error.empty()) {
    return state.SkipWithError(error.c_str());
  }
  std::vector<ArkApi::TimerCallback> policies;
  for (const std::string& id : host.Registry().Held(standin::Channel::kTimer)) {
    policies.push_back(host.Registry().TimerCallbackOf(standin::FromUtf8(id)));
  }
  if (policies.size() != static_cast<std::size_t>(state.range(0))) {
    return state.SkipWithError("not the policies asked for");
  }
  for (const auto& policy : policies) policy();
  for (auto _ : state) {
    clock.Step();
    for (const auto& policy : policies) policy();
  }
  // The copies of the callbacks go before the plugin does, with the bench host.
  platform::UseSystemClock();
}
BENCHMARK(BM_SimulatedTickFloor)->Arg(1)->Arg(4)->ArgName("policies");

const bool kComparisons = [] {
  using Kind = bench::Comparison::Kind;
  for (const char* name :
       {"BM_SimulatedMonth/all_policies:0", "BM_SimulatedMonth/all_policies:1"}) {
    bench::Compare({Kind::kValue, name, "", "simulated_days_per_second", {}});
    bench::Compare({Kind::kValue, name, "", "seconds_per_simulated_week", 5});
  }
  for (const char* policies : {"1", "4"}) {
    const std::string suffix = std::string("/policies:") + policies;
    bench::Compare(
        {Kind::kRatio, "BM_SimulatedTick" + suffix, "BM_SimulatedTickFloor" + suffix, "time", 1.3});
  }
  return true;
}();

}  // namespace
