// day.set round trips over RCON to the running development server on loopback, eight clients
// at once, against the same round trips to a bare echo server: what the server and the plugin
// add to the loopback's own cost.
#include "bench/devserver_child.h"
#include "bench/latency_gather.h"
#include "bench/loopback_echo.h"
#include "bench/ratio_reporter.h"
#include "tests/config_file.h"
#include "tests/devserver/rcon_client.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using devserver_test::RconClient;

constexpr int kClients = 8;
constexpr const char* kPassword = "bench-password";

template <typename Expect>
void RoundTrips(benchmark::State& state, RconClient& client, Expect expect,
                bench::LatencyGather& gather) {
  std::vector<double> microseconds;
  microseconds.reserve(1 << 16);
  std::int32_t id = 1000;
  for (auto _ : state) {
    const auto sent = std::chrono::steady_clock::now();
    client.Send(++id, RconClient::kExecCommand, "day.set 42");
    const std::optional<devserver_test::RconReply> reply = client.Receive();
    const auto received = std::chrono::steady_clock::now();
    if (!reply || !expect(*reply, id)) {
      state.SkipWithError("no answer, or a wrong one");
      break;
    }
    microseconds.push_back(std::chrono::duration<double, std::micro>(received - sent).count());
  }
  gather.HandIn(state, microseconds);
}

void BM_LoopbackEcho(benchmark::State& state) {
  static bench::LoopbackEcho echo;
  static bench::LatencyGather gather;
  RconClient client(echo.Port());
  RoundTrips(
      state, client,
      [](const devserver_test::RconReply& reply, std::int32_t id) {
        return reply.id == id && reply.body == "day.set 42";
      },
      gather);
}
BENCHMARK(BM_LoopbackEcho)->Threads(kClients)->UseRealTime()->MinTime(1.0);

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

void BM_RconDaySet(benchmark::State& state) {
  static std::string failure;
  static const std::unique_ptr<bench::DevServerChild> server = StartServer(failure);
  static bench::LatencyGather gather;
  if (!server) return state.SkipWithError(failure.c_str());
  RconClient client(server->Port());
  if (!client.Authenticate(kPassword)) return state.SkipWithError("authentication failed");
  RoundTrips(
      state, client,
      [](const devserver_test::RconReply& reply, std::int32_t id) {
        return reply.id == id && reply.type == RconClient::kResponseValue && reply.body.empty();
      },
      gather);
}
BENCHMARK(BM_RconDaySet)->Threads(kClients)->UseRealTime()->MinTime(1.0);

const bool kComparisons = [] {
  using Kind = bench::Comparison::Kind;
  const std::string measured = "BM_RconDaySet";
  const std::string baseline = "BM_LoopbackEcho";
  bench::Compare({Kind::kRatio, measured, baseline, "p50_us", {}});
  bench::Compare({Kind::kRatio, measured, baseline, "p99_us", {}});
  bench::Compare({Kind::kValue, measured, "", "p99_us", 2000});
  return true;
}();

}  // namespace
