// day.set round trips over RCON to the running development server on loopback, at 1, 8, 16 and
// 64 clients at once, against the same round trips to a bare echo server: what the server and
// the plugin add to the loopback's own cost, and whether more clients still get more done.
#include "bench/devserver_child.h"
#include "bench/latency_gather.h"
#include "bench/log_tally.h"
#include "bench/loopback_echo.h"
#include "bench/ratio_reporter.h"
#include "testing/config_file.h"
#include "testing/rcon_client.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using devserver_test::RconClient;

constexpr int kClientCounts[] = {1, 8, 16, 64};
constexpr const char* kPassword = "bench-password";
constexpr const char* kCommand = "day.set 42";

// True for the thread that reported the run's figures.
template <typename Expect>
bool RoundTrips(benchmark::State& state, RconClient& client, Expect expect,
                bench::LatencyGather& gather) {
  std::vector<double> microseconds;
  microseconds.reserve(1 << 16);
  std::int32_t id = 1000;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const auto sent = std::chrono::steady_clock::now();
    client.Send(++id, RconClient::kExecCommand, kCommand);
    const std::optional<devserver_test::RconReply> reply = client.Receive();
    const auto received = std::chrono::steady_clock::now();
    if (!reply || !expect(*reply, id)) {
      state.SkipWithError("no answer, or a wrong one");
      break;
    }
    microseconds.push_back(std::chrono::duration<double, std::micro>(received - sent).count());
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return gather.HandIn(state, microseconds, took.count());
}

void BM_LoopbackEcho(benchmark::State& state) {
  static bench::LoopbackEcho echo;
  static bench::LatencyGather gather;
  RconClient client(echo.Port());
  RoundTrips(
      state, client,
      [](const devserver_test::RconReply& reply, std::int32_t id) {
        return reply.id == id && reply.body == kCommand;
      },
      gather);
}

// Started by the first thread to get here, while the others wait, and kept for the run.
std::unique_ptr<bench::DevServerChild> StartServer(std::string& failure) {
  try {
    return std::make_unique<bench::DevServerChild>(
        kPassword, testing_support::QuietConfig(R"("FollowWeekCycle": true)"));
  } catch (const std::exception& error) {
    failure = error.what();
    return nullptr;
  }
}

// Every command answered must have its two lines in the server's log: the command as RCON
// took it and the forced update it made, which the policy's next action follows
// ("day 42 by rcon; forceweekday writes over it at ..."). The lines are written before the
// answer is sent.
void CountUnlogged(benchmark::State& state, bench::LogTally& tally) {
  const auto logged = tally.CountNew({std::string(": ") + kCommand, "] day 42 by rcon;"});
  const double answered = state.counters["round_trips"];
  state.counters["unlogged_commands"] = answered - static_cast<double>(logged[0]);
  state.counters["unlogged_updates"] = answered - static_cast<double>(logged[1]);
}

void BM_RconDaySet(benchmark::State& state) {
  static std::string failure;
  static const std::unique_ptr<bench::DevServerChild> server = StartServer(failure);
  static bench::LatencyGather gather;
  if (!server) return state.SkipWithError(failure.c_str());
  static bench::LogTally tally(server->LogPath());
  RconClient client(server->Port());
  if (!client.Authenticate(kPassword)) return state.SkipWithError("authentication failed");
  const bool reported = RoundTrips(
      state, client,
      [](const devserver_test::RconReply& reply, std::int32_t id) {
        return reply.id == id && reply.type == RconClient::kResponseValue && reply.body.empty();
      },
      gather);
  if (reported) CountUnlogged(state, tally);
}

const bool kRegistered = [] {
  using Kind = bench::Comparison::Kind;
  for (const int clients : kClientCounts) {
    benchmark::RegisterBenchmark("BM_LoopbackEcho", BM_LoopbackEcho)
        ->Threads(clients)
        ->UseRealTime()
        ->MinTime(1.0);
    benchmark::RegisterBenchmark("BM_RconDaySet", BM_RconDaySet)
        ->Threads(clients)
        ->UseRealTime()
        ->MinTime(1.0);
    const std::string threads = "/threads:" + std::to_string(clients);
    const std::string measured = "BM_RconDaySet" + threads;
    const std::string baseline = "BM_LoopbackEcho" + threads;
    bench::Compare({Kind::kRatio, measured, baseline, "p50_us", {}});
    bench::Compare({Kind::kRatio, measured, baseline, "p99_us", {}});
    // The echo's rate over the server's: at most 1.11 is the server at 0.9 of the echo or more.
    bench::Compare({Kind::kRatio, baseline, measured, "commands_per_s",
                    clients >= 16 ? std::optional<double>(1 / 0.9) : std::nullopt});
    bench::Compare({Kind::kValue, measured, "", "unlogged_commands", 0});
    bench::Compare({Kind::kValue, measured, "", "unlogged_updates", 0});
  }
  bench::Compare({Kind::kValue, "BM_RconDaySet/threads:8", "", "p99_us", 2000});
  // More clients must not get less done: the goal is 8 clients' rate over 16 clients'.
  bench::Compare(
      {Kind::kRatio, "BM_RconDaySet/threads:8", "BM_RconDaySet/threads:16", "commands_per_s", 1.0});
  return true;
}();

}  // namespace
