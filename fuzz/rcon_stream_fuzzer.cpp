// Arbitrary bytes on an RCON connection to the development server's RCON listener, with the
// plugin loaded and commands run on a game thread as in the server: the server must answer in
// well-formed packets, close the connection once the client has finished, and still serve an
// authenticated client afterwards. Memory stays within libFuzzer's limit over the whole run.
#include "devserver/rcon/server.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/loopback_stream.h"
#include "fuzz/quiet_plugin.h"
#include "standin/host.h"
#include "testing/rcon_frames.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <spdlog/sinks/null_sink.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <limits>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The packet types of the wire format.
constexpr std::int32_t kResponseValue = 0;
constexpr std::int32_t kExecCommand = 2;
constexpr std::int32_t kAuthResponse = 2;
constexpr std::int32_t kAuth = 3;

// The seeds carry it, so that the fuzzer reaches what lies behind authentication.
constexpr const char* kPassword = "fuzz-password";

// The process's one host, alive for the whole run: StopServer, run at exit, still uses it.
standin::Host host({}, {std::make_shared<spdlog::sinks::null_sink_mt>()});

// The server's game thread and RCON listener, built once and stopped at exit.
struct Server {
  asio::io_context game;
  asio::executor_work_guard<asio::io_context::executor_type> work{game.get_executor()};
  spdlog::logger log{"rcon", std::make_shared<spdlog::sinks::null_sink_mt>()};
  std::optional<devserver::rcon::Server> rcon;
  std::thread game_thread;
  int port = 0;
};

Server* server = nullptr;

void LoadPlugin() { fuzz::LoadQuietPlugin(host); }

void StopServer() {
  server->rcon->Stop();
  server->work.reset();
  server->game_thread.join();
  host.UnloadPlugin();
  delete server;
}

std::int32_t DayOnTheGameThread() {
  std::promise<std::int32_t> day;
  asio::post(server->game, [&] {
    day.set_value(host.Game().DayNumber());
    // The host's record of writes is its instrumentation; the server's game loop clears it too.
    host.Game().ClearForcedUpdates();
  });
  return day.get_future().get();
}

// The password, then day.set, and the end of sending: the server answers both and closes.
void CheckAnAuthenticatedClientIsServed() {
  static std::int32_t next_day = 0;
  const std::int32_t day = ++next_day % 100000;
  const std::string request = fuzz::Encode({1, kAuth, kPassword}) +
                              fuzz::Encode({2, kExecCommand, "day.set " + std::to_string(day)});
  const fuzz::Exchange exchange = fuzz::SendAndDrain(server->port, request, 5s);
  FUZZ_CHECK(exchange.closed_by_peer, "the server kept an authenticated client's connection open");
  std::string why;
  const auto frames = fuzz::Frames(exchange.received, why);
  const std::vector<fuzz::Frame> expected = {{1, kAuthResponse, ""}, {2, kResponseValue, ""}};
  FUZZ_CHECK(frames && *frames == expected,
             "an authenticated client was not served: " + (frames ? "other answers" : why));
  FUZZ_CHECK(DayOnTheGameThread() == day, "day.set from an authenticated client did not write");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  LoadPlugin();
  server = new Server;
  // Wrong passwords are among the inputs: none of them may turn the fuzzer's address away
  // from the check that follows.
  devserver::rcon::Limits limits;
  limits.max_clients = 8;
  limits.bans.strikes = std::numeric_limits<int>::max();
  server->rcon.emplace(
      server->game,
      [](const std::string& body) { return devserver::rcon::RunRconBody(host, body); },
      devserver::rcon::Password(kPassword), limits, server->log);
  server->port = server->rcon->Listen("127.0.0.1", 0).port();
  server->rcon->Start();
  server->game_thread = std::thread([] { server->game.run(); });
  std::atexit(StopServer);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::Exchange exchange = fuzz::SendAndDrain(
      server->port, std::string_view(reinterpret_cast<const char*>(data), size), 5s);
  FUZZ_CHECK(exchange.closed_by_peer,
             "the server kept the connection open after the client had finished");
  std::string why;
  FUZZ_CHECK(fuzz::Frames(exchange.received, why).has_value(), "the server answered with " + why);
  CheckAnAuthenticatedClientIsServed();
  return 0;
}
