#include "devserver/app/dev_server.h"

#include "devserver/rcon/descriptor_headroom.h"
#include "devserver/rcon/dispatch.h"
#include "devserver/sim/day_summary.h"
#include "devserver/sim/real_time_ticks.h"
#include "devserver/sim/virtual_time_ticks.h"
#include "devserver/text/local_time_text.h"
#include "platform/wall_clock.h"
#include "standin/crt/clock_source.h"

#include <fmt/format.h>
#include <asio/post.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace devserver {
namespace {

std::chrono::steady_clock::duration Seconds(double seconds) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(seconds));
}

RconLimits RconLimitsOf(const ServerOptions& options) {
  RconLimits limits;
  limits.max_clients = options.rcon_max_clients;
  limits.max_per_address = options.rcon_max_per_address;
  limits.auth_timeout = Seconds(options.rcon_auth_timeout_seconds);
  limits.idle_give_way = Seconds(options.rcon_idle_give_way_seconds);
  return limits;
}

// What paces the game loop: real time, or with --simulate virtual time that calls `on_end`
// once the duration has passed.
std::unique_ptr<TickSource> MakeTickSource(asio::io_context& game, const ServerOptions& options,
                                           std::function<void()> on_end) {
  const std::chrono::milliseconds period(options.tick_ms);
  if (!options.simulate_ticks) return std::make_unique<RealTimeTicks>(game, period);
  return std::make_unique<VirtualTimeTicks>(game, period, *options.simulate_ticks,
                                            std::move(on_end));
}

}  // namespace

DevServer::DevServer(ServerOptions options)
    : options_(std::move(options)),
      host_(standin::Host::Instance()),
      sink_(std::make_shared<ConsoleSink>()),
      ledger_(host_),
      ticks_(MakeTickSource(game_, options_,
                            [this] {
                              host_.Log().info("simulated {}: stopping", options_.simulate_text);
                              Stop(0);
                            })),
      loop_(host_, *ticks_, ledger_, options_.day_seconds),
      commands_(host_, options_.plugin, options_.speed, [this] { Stop(0); }),
      load_watch_(host_, options_.server_dir + "/ArkApi/Plugins/Horolane/config.json"),
      console_(
          *sink_,
          [this](std::string line) {
            asio::post(game_, [this, line = std::move(line)] { commands_.Run(line); });
          },
          [this] { asio::post(game_, [this] { EndOfInput(); }); }),
      signals_(game_, SIGINT, SIGTERM),
      run_for_(game_) {}

int DevServer::Run() {
#if defined(_WIN32)
  if (ClockIsSimulated(options_)) {
    std::fprintf(stderr,
                 "--clock, --speed and --simulate need the Linux build: on Windows the plugin "
                 "reads the system clock\n");
    return 2;
  }
#endif
  WatchLoads();
  SetUpHost();
  if (!StartInputs()) return 1;
  const standin::LoadOutcome load =
      load_watch_.Watch([this] { return host_.LoadPlugin(options_.plugin); });
  // A live server runs on without the plugin until a reload finds it; a simulation of the game
  // alone would be no preview of the plugin, and must not pass for one.
  if (options_.simulate_ticks && !load.loaded) {
    host_.Log().error("simulation not run: the plugin did not load");
    return 1;
  }
  loop_.Start();
  StartStopTriggers();
  if (!options_.simulate_ticks) console_.Start();
  game_.run();
  std::vector<std::string> summary;
  if (!ledger_.Finish(summary) && status_ == 0) status_ = 1;
  PrintSummary(summary);
  return status_;
}

void DevServer::WatchLoads() {
  if (options_.run_for_seconds) {
    end_of_run_ = std::chrono::steady_clock::now() + Seconds(*options_.run_for_seconds);
    // A load that blocks keeps the game thread, and with it the --run-for timer: the run
    // cannot end cleanly then, hence a status that says so.
    load_watch_.EndRunAt(*end_of_run_, 1);
  }
  commands_.WatchLoads(load_watch_);
}

// The timeline file, and RCON but in a simulation, which reads no input: its run is given whole
// by the options.
bool DevServer::StartInputs() {
  try {
    if (!options_.timeline_file.empty()) ledger_.KeepTimeline(options_.timeline_file);
  } catch (const std::exception& error) {
    host_.Log().error("--timeline: {}", error.what());
    return false;
  }
  if (options_.simulate_ticks) {
    host_.Log().info(
        "simulating {} in virtual time, a tick every {} ms; console input and RCON "
        "are not read",
        options_.simulate_text, options_.tick_ms);
    ledger_.KeepSummary();
    return true;
  }
  return StartRcon();
}

void DevServer::SetUpHost() {
#if !defined(_WIN32)
  // The plugin always reads the simulated clock, started from the wall clock when no --clock is
  // given: the clock options then only set its start and rate, and every run, live or
  // simulated, reads its time the one way. In virtual time it stands still between the steps
  // the game loop makes.
  platform::UseSimulatedClock(options_.clock_ticks.value_or(platform::WallClockTicks()),
                              options_.simulate_ticks ? 0.0 : options_.speed);
  if (ClockIsSimulated(options_)) sink_->StampWith(&platform::WallClockTicks);
#endif
  host_.Reset({}, {sink_});
  host_.OnForcedUpdate([this](const standin::ForcedUpdate& update) {
    ledger_.Record(update.writer, update.day_number);
  });
  host_.SetCurrentDir(options_.server_dir);
  host_.Game().SetDayNumber(options_.start_day);
  host_.Log().info("server dir {}, day {}, local time {} (TZ {}), {}", options_.server_dir,
                   options_.start_day, FormatLocalTime(platform::WallClockTicks()),
                   std::getenv("TZ") != nullptr ? std::getenv("TZ") : "unset",
                   options_.simulate_ticks ? std::string("virtual time")
                                           : fmt::format("clock speed x{}", options_.speed));
}

bool DevServer::StartRcon() {
  std::string warning;
  std::optional<RconPassword> password;
  try {
    password = RconPassword::Find(options_.rcon_password_file, warning);
  } catch (const std::exception& error) {
    host_.Log().error("RCON: {}", error.what());
    return false;
  }
  if (!warning.empty()) host_.Log().warn("RCON: {}", warning);
  if (!password) {
    host_.Log().info("RCON off: no password (HOROLANE_RCON_PASSWORD or --rcon-password-file)");
    return true;
  }
  const Headroom headroom = EnsureDescriptorHeadroom(options_.rcon_max_clients);
  if (!headroom.fits) {
    host_.Log().error("RCON: {}", headroom.message);
    return false;
  }
  if (!headroom.message.empty()) host_.Log().info("RCON: {}", headroom.message);
  rcon_.emplace(
      game_, [this](const std::string& body) { return RunRconBody(host_, body); },
      std::move(*password), RconLimitsOf(options_), host_.Log());
  try {
    const auto bound = rcon_->Listen(options_.rcon_bind, options_.rcon_port);
    host_.Log().info("RCON listening on {}", PeerText(bound));
  } catch (const std::exception& error) {
    host_.Log().error("RCON cannot listen on {} port {}: {}", options_.rcon_bind,
                      options_.rcon_port, error.what());
    rcon_.reset();
    return false;
  }
  rcon_->Start();
  commands_.SetRcon(&*rcon_);
  return true;
}

void DevServer::StartStopTriggers() {
  signals_.async_wait([this](std::error_code error, int signal) {
    if (error) return;
    host_.Log().info("signal {}: stopping", signal);
    Stop(0);
  });
  if (!end_of_run_) return;
  run_for_.expires_at(*end_of_run_);
  run_for_.async_wait([this](std::error_code error) {
    if (error) return;
    host_.Log().info("ran for {} s: stopping", *options_.run_for_seconds);
    Stop(0);
  });
}

void DevServer::EndOfInput() {
  if (options_.run_for_seconds) {
    host_.Log().info("end of input; running on until --run-for has passed");
    return;
  }
  host_.Log().info("end of input: stopping");
  Stop(0);
}

void DevServer::Stop(int status) {
  if (stopping_) return;
  stopping_ = true;
  status_ = status;
  if (rcon_) rcon_->Stop();
  console_.Stop();
  loop_.Stop();
  signals_.cancel();
  run_for_.cancel();
  host_.UnloadPlugin();
  host_.Log().info("stopped");
  game_.stop();
}

}  // namespace devserver
