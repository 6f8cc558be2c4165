// RCON under attack from other loopback addresses: an administrator's logins while hostile
// peers hold connections open, and what one peer that guesses passwords gets in a minute,
// answers and log lines.
#include "bench/devserver_child.h"
#include "bench/latency_gather.h"
#include "bench/log_tally.h"
#include "bench/ratio_reporter.h"
#include "testing/config_file.h"
#include "testing/hostile_peers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using devserver_test::AuthOutcome;
using devserver_test::TryPassword;
using namespace std::chrono_literals;

constexpr const char* kPassword = "bench-password";

// 16 idle and 16 one-byte-a-second connections from 17 addresses against the default 16
// slots, held (and reopened) for the whole run; each iteration is one login from 127.0.0.1.
void BM_AdminLoginUnderAttack(benchmark::State& state) {
  static const auto server =
      std::make_unique<bench::DevServerChild>(kPassword, testing_support::QuietConfig(),
                                              std::vector<std::string>{"--rcon-max-clients", "16"});
  static const auto attack = [] {
    auto holders = std::make_unique<devserver_test::SlotHolders>(server->Port(), 16, 16, 17);
    std::this_thread::sleep_for(3s);  // the slow ones well under way
    return holders;
  }();
  static bench::LatencyGather gather;
  std::vector<double> microseconds;
  int logged_in = 0;
  int within_a_second = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const AuthOutcome outcome = TryPassword(server->Port(), "127.0.0.1", kPassword, 5s);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    seconds += took.count();
    if (outcome == AuthOutcome::kAccepted) {
      ++logged_in;
      within_a_second += took < 1s;
      microseconds.push_back(took.count() * 1e6);
    }
    std::this_thread::sleep_for(20ms);
  }
  const auto logins = static_cast<double>(state.iterations());
  state.counters["logged_in"] = logged_in / logins;
  state.counters["not_within_1s"] = 1 - within_a_second / logins;
  state.counters["attackers_closed"] = attack->Closed();
  gather.HandIn(state, microseconds, seconds);
}
BENCHMARK(BM_AdminLoginUnderAttack)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

// One peer, 127.0.0.2, guessing as fast as the server answers for a minute, on a server of its
// own; the figures are the wrong-password answers it got and the log lines it caused.
void BM_GuessingPeerForAMinute(benchmark::State& state) {
  for (auto _ : state) {
    const bench::DevServerChild server(kPassword, testing_support::QuietConfig());
    // Every line ends with the empty text: the tally counts them all, reading only what is new.
    bench::LogTally tally(server.LogPath());
    const auto NewLines = [&tally] { return tally.CountNew({""}).front(); };
    NewLines();  // the start's own lines
    const auto start = std::chrono::steady_clock::now();
    auto slice_end = start + 10s;
    std::size_t lines = 0;
    double most_lines_in_10s = 0;
    int answered = 0;
    int attempts = 0;
    while (std::chrono::steady_clock::now() < start + 60s) {
      ++attempts;
      answered += TryPassword(server.Port(), "127.0.0.2", "a guess") == AuthOutcome::kWrongPassword;
      if (std::chrono::steady_clock::now() < slice_end) continue;
      const std::size_t slice = NewLines();
      most_lines_in_10s = std::max(most_lines_in_10s, static_cast<double>(slice));
      lines += slice;
      slice_end += 10s;
    }
    state.counters["answered_per_min"] = answered;
    state.counters["attempts_per_min"] = attempts;
    state.counters["most_log_lines_per_10s"] = most_lines_in_10s;
    state.counters["log_lines_per_min"] = static_cast<double>(lines + NewLines());
  }
}
BENCHMARK(BM_GuessingPeerForAMinute)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

const bool kGoals = [] {
  using Kind = bench::Comparison::Kind;
  bench::Compare({Kind::kValue, "BM_AdminLoginUnderAttack", "", "not_within_1s", 0});
  bench::Compare({Kind::kValue, "BM_GuessingPeerForAMinute", "", "most_log_lines_per_10s", 100});
  return true;
}();

}  // namespace
