// RCON under attack from other loopback addresses: an administrator's logins while hostile
// peers hold connections open, and what one peer that guesses passwords gets in a minute,
// answers and log lines. Then the cases that once kept the administrator out: idle sockets on
// its own address (IPv4 and IPv6), a spray from more addresses than the server remembers with
// the password 20 to 100 ms on its way, and every slot held by authenticated idle sessions;
// twenty logins each, each followed by a day.set that must reach the log.
#include "bench/devserver_child.h"
#include "bench/latency_gather.h"
#include "bench/log_tally.h"
#include "bench/ratio_reporter.h"
#include "testing/config_file.h"
#include "testing/hostile_peers.h"
#include "testing/rcon_client.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using devserver_test::AdminLogin;
using devserver_test::AuthOutcome;
using devserver_test::LogInAndSetDay;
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

// The server's own limits, not the benchmark child's roomy ones.
const std::vector<std::string> kDefaultLimits = {"--rcon-max-clients", "16",
                                                 "--rcon-max-per-address", "4"};

std::string Text(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A new address for each connection and four wrong passwords on each, from four threads for
// 10 s, while an administrator who has logged in before logs in twenty times; the argument is
// --rcon-guess-rate, the server-wide budget (1000000: in effect none, as before it existed).
void BM_GuessingFromRotatingAddresses(benchmark::State& state) {
  for (auto _ : state) {
    const bench::DevServerChild server(kPassword, testing_support::QuietConfig(),
                                       {"--rcon-guess-rate", std::to_string(state.range(0))});
    LogInAndSetDay(server.Port(), "127.0.0.1", kPassword, 0ms, 1);
    long long wrong = 0;
    std::thread attack(
        [&] { wrong = devserver_test::GuessFromRotatingAddresses(server.Port(), 10s); });
    std::this_thread::sleep_for(1s);
    int in_time = 0;
    for (int day = 2; day < 22; ++day) {
      const AdminLogin login = LogInAndSetDay(server.Port(), "127.0.0.1", kPassword, 0ms, day, 5s);
      in_time += login.outcome == AuthOutcome::kAccepted && login.answered && login.verdict < 1s;
      std::this_thread::sleep_for(200ms);
    }
    attack.join();
    const std::string log = Text(server.LogPath());
    state.counters["wrong_per_second"] = static_cast<double>(wrong) / 10;
    state.counters["admin_within_1s_of_20"] = in_time;
    state.counters["log_lines"] = static_cast<double>(std::count(log.begin(), log.end(), '\n'));
  }
}
BENCHMARK(BM_GuessingFromRotatingAddresses)
    ->Arg(10)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Twenty logins, the n-th from `source` with its password `delay(n)` on its way, with `before`
// run ahead of each; the share served (accepted, answered and its day.set in the log), the
// share whose verdict took a second or more, and the log's lines.
template <typename Delay, typename Before>
void TwentyLogins(benchmark::State& state, const bench::DevServerChild& server,
                  const std::string& source, Delay delay, Before before) {
  constexpr int kLogins = 20;
  int accepted = 0;
  int slow = 0;
  std::chrono::steady_clock::duration slowest{};
  std::vector<int> days;
  for (auto _ : state) {
    for (int n = 0; n < kLogins; ++n) {
      before();
      const int day = 5000 + n;
      const AdminLogin login = LogInAndSetDay(server.Port(), source, kPassword, delay(n), day, 5s);
      slow += login.verdict >= 1s;
      slowest = std::max(slowest, login.verdict);
      if (login.outcome == AuthOutcome::kAccepted && login.answered) {
        ++accepted;
        days.push_back(day);
      }
    }
  }
  std::this_thread::sleep_for(200ms);  // the last day.set on its way to the log
  const std::string log = Text(server.LogPath());
  const auto logged = std::count_if(days.begin(), days.end(), [&log](int day) {
    return log.find("] day " + std::to_string(day) + " by rcon") != std::string::npos;
  });
  state.counters["served"] = static_cast<double>(logged) / kLogins;
  state.counters["not_served"] = 1 - static_cast<double>(logged) / kLogins;
  state.counters["accepted"] = static_cast<double>(accepted) / kLogins;
  state.counters["not_within_1s"] = static_cast<double>(slow) / kLogins;
  state.counters["slowest_verdict_ms"] = std::chrono::duration<double, std::milli>(slowest).count();
  state.counters["log_lines"] = static_cast<double>(std::count(log.begin(), log.end(), '\n'));
}

// Four idle sockets on the administrator's own address, opened again whenever one is closed;
// the argument: 0 for 127.0.0.1, 1 for ::1.
void BM_AdminLoginBesideIdleSocketsOnItsAddress(benchmark::State& state) {
  const bool v6 = state.range(0) == 1;
  const std::string source = v6 ? "::1" : "127.0.0.1";
  std::vector<std::string> extra = kDefaultLimits;
  extra.insert(extra.end(), {"--rcon-bind", source});
  const bench::DevServerChild server(kPassword, testing_support::QuietConfig(), extra);
  const devserver_test::SlotHolders attack(server.Port(), 4, source);
  std::this_thread::sleep_for(1s);
  TwentyLogins(
      state, server, source, [](int) { return 0ms; }, [] {});
  state.counters["attackers_closed"] = attack.Closed();
}
BENCHMARK(BM_AdminLoginBesideIdleSocketsOnItsAddress)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// 64 connections, each opened again from the next of 5,000 addresses as soon as it is pushed
// out; the administrator's password 20 to 100 ms after connecting. The argument: 1 when the
// administrator has logged in from its address once before the spray, 0 for a first login.
void BM_AdminSlowLoginUnderSpray(benchmark::State& state) {
  const bench::DevServerChild server(kPassword, testing_support::QuietConfig(), kDefaultLimits);
  if (state.range(0) == 1) {
    LogInAndSetDay(server.Port(), "127.0.0.1", kPassword, 0ms, 4999);
  }
  const auto spray = devserver_test::SlotHolders::Spray(server.Port(), 64, 5000);
  std::this_thread::sleep_for(1s);
  TwentyLogins(
      state, server, "127.0.0.1", [](int n) { return 20ms + n * 80ms / 19; }, [] {});
  state.counters["attackers_closed"] = spray->Closed();
}
BENCHMARK(BM_AdminSlowLoginUnderSpray)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// A tool that leaks authenticated connections from four addresses: all sixteen slots held, each
// one that closes taken again before the next login. Sessions idle for a second give way.
void BM_AdminLoginWithEverySlotAuthenticatedIdle(benchmark::State& state) {
  std::vector<std::string> extra = kDefaultLimits;
  extra.insert(extra.end(), {"--rcon-idle-give-way", "1"});
  const bench::DevServerChild server(kPassword, testing_support::QuietConfig(), extra);
  std::vector<std::unique_ptr<devserver_test::RconClient>> leaked;
  const auto leak = [&] {
    std::erase_if(leaked, [](const auto& client) { return client->ClosedByServer(20ms); });
    for (int n = static_cast<int>(leaked.size()); n < 16; ++n) {
      try {
        auto client = std::make_unique<devserver_test::RconClient>(
            server.Port(), devserver_test::HostileAddress(n % 4).c_str());
        if (client->Authenticate(kPassword)) leaked.push_back(std::move(client));
      } catch (const std::exception&) {
      }
    }
    std::this_thread::sleep_for(100ms);
  };
  leak();
  std::this_thread::sleep_for(1500ms);
  TwentyLogins(
      state, server, "127.0.0.1", [](int) { return 0ms; }, leak);
}
BENCHMARK(BM_AdminLoginWithEverySlotAuthenticatedIdle)->Iterations(1)->Unit(benchmark::kSecond);

const bool kGoals = [] {
  using Kind = bench::Comparison::Kind;
  bench::Compare({Kind::kValue, "BM_AdminLoginUnderAttack", "", "not_within_1s", 0});
  bench::Compare({Kind::kValue, "BM_GuessingPeerForAMinute", "", "most_log_lines_per_10s", 100});
  for (const char* lock_out :
       {"BM_AdminLoginBesideIdleSocketsOnItsAddress/0",
        "BM_AdminLoginBesideIdleSocketsOnItsAddress/1", "BM_AdminSlowLoginUnderSpray/0",
        "BM_AdminSlowLoginUnderSpray/1", "BM_AdminLoginWithEverySlotAuthenticatedIdle"}) {
    bench::Compare({Kind::kValue, lock_out, "", "not_served", 0.05});
    bench::Compare({Kind::kValue, lock_out, "", "not_within_1s", 0.05});
  }
  return true;
}();

}  // namespace
