#include "devserver/app/dev_server.h"

#include "devserver/app/host_set_up.h"
#include "devserver/app/simulation_progress.h"
#include "devserver/app/standard_output.h"
#include "devserver/load/plugin_load.h"
#include "devserver/loop/real_time_ticks.h"
#include "devserver/loop/virtual_time_ticks.h"
#include "devserver/rcon/descriptor_headroom.h"
#include "devserver/record/day_summary.h"
#include "devserver/text/command_script.h"
#include "devserver/text/local_time_text.h"
#include "devserver/text/log_text.h"
#include "devserver/text/time_zone_name.h"
#include "devserver/text/wrapped_text.h"
#include "platform/wall_clock.h"
#include "standin/plugin_files.h"

#include <fmt/format.h>
#include <asio/post.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

namespace devserver::app {
namespace {

std::chrono::steady_clock::duration Seconds(double seconds) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(seconds));
}

}  // namespace

// What paces the game loop: real time, or with --simulate virtual time that calls `on_end`
// once the duration has passed.
std::unique_ptr<loop::TickSource> DevServer::MakeTickSource(std::function<void()> on_end) {
  const std::chrono::milliseconds period(options_.tick_ms);
  if (!options_.simulate_ticks) {
    return std::make_unique<loop::RealTimeTicks>(game_, period,
                                                 ClockIsSimulated(options_) ? options_.speed : 0.0);
  }
  auto ticks = std::make_unique<loop::VirtualTimeTicks>(game_, period, *options_.simulate_ticks,
                                                        std::move(on_end));
  virtual_ticks_ = ticks.get();
  return ticks;
}

int RunServer(ServerOptions options) {
  std::shared_ptr<console::ConsoleSink> sink;
  std::optional<standin::Host> host;
  try {
    // Only a terminal shows it: what goes to a pipe or a file stays as it always was.
    const auto progress = options.simulate_ticks && console::ProgressLine::Possible()
                              ? std::make_shared<console::ProgressLine>()
                              : nullptr;
    sink = std::make_shared<console::ConsoleSink>(
        standin::kHostLoggerName, ClockIsSimulated(options) ? &platform::WallClockTicks : nullptr,
        progress);
    host.emplace(standin::GameLayout{}, LogSinks{sink});
    SetUpHost(*host, *sink, options);
    DevServer server(std::move(options), *host, sink, progress);
    return server.Run();
  } catch (const std::exception& error) {
    // The log's own thread may be what could not start.
    if (!host) {
      std::fprintf(stderr, "horolane-devserver: %s\n", error.what());
      return 1;
    }
    host->Log().error("{}", error.what());
    // What the server had started was undone on the way here; the plugin goes with the host.
    host->UnloadPlugin();
    return 1;
  }
}

DevServer::DevServer(ServerOptions options, standin::Host& host,
                     std::shared_ptr<console::ConsoleSink> sink,
                     std::shared_ptr<console::ProgressLine> progress)
    : options_(std::move(options)),
      host_(host),
      sink_(std::move(sink)),
      progress_(std::move(progress)),
      end_of_run_(options_.run_for_seconds ? std::optional(std::chrono::steady_clock::now() +
                                                           Seconds(*options_.run_for_seconds))
                                           : std::nullopt),
      ledger_(host_, LedgerOutputs()),
      voice_(host_),
      rcon_answers_(host_, options_.simulate_ticks ? 0.0 : options_.speed, voice_),
      ticks_(MakeTickSource([this] {
        host_.Log().info("simulated {}: stopping", options_.simulate_text);
        Stop(0);
      })),
      loop_(host_, *ticks_, ledger_, options_.day_seconds),
      load_watch_(host_, ConfigPath(), EndOfRun()),
      rcon_control_(StartRcon()),
      commands_(
          {.host = host_,
           .plugin_path = options_.plugin,
           .config_path = ConfigPath(),
           .speed = options_.simulate_ticks ? 0.0 : options_.speed,
           .load_watch = load_watch_,
           .rcon = rcon_control_,
           .quit = [this] { Stop(0); },
           .clock_set =
               [this](std::int64_t from, std::int64_t to) {
                 sink_->StampWith(&platform::WallClockTicks);
                 clock_watch_.OwnClock("set by the console's clock",
                                       "restart to follow the machine");
                 if (virtual_ticks_ == nullptr) return;
                 virtual_ticks_->MoveTo(to);
                 ledger_.ClockJumped(from, to);
               },
           .voice = voice_,
           .answer = [this](const std::vector<std::string>& lines) { sink_->Answer(lines); }}),
      console_(
          *sink_,
          [this](std::vector<console::ConsoleLine> lines, std::function<void()> taken) {
            asio::post(game_, [this, lines = std::move(lines), taken = std::move(taken)] {
              RunConsoleLines(lines);
              taken();
            });
          },
          [this] { asio::post(game_, [this] { EndOfInput(); }); }),
      signals_(game_, SIGINT, SIGTERM),
      run_for_(game_),
      clock_watch_(std::chrono::steady_clock::now(), loop::MachineClockTicks()),
      clock_look_(game_),
      session_end_([this](const std::string& event) {
        asio::post(game_, [this, event] { OnSessionEnd(event); });
      }) {
#if !defined(_WIN32)
  // The terminal closed: as clean a stop as any other.
  signals_.add(SIGHUP);
#endif
  host_.OnForcedUpdate([this](const standin::ForcedUpdate& update) {
    ledger_.Record(update.writer, update.day_number);
    voice_.Written(update.writer, update.day_number);
  });
  if (ClockIsSimulated(options_)) {
    clock_watch_.OwnClock("--clock/--speed", "restart without them to follow the machine");
  }
  if (options_.simulate_ticks) {
    host_.Log().info(
        "simulating {} in virtual time, a tick every {} ms; console input and RCON "
        "are not read",
        options_.simulate_text, options_.tick_ms);
    ScheduleCommands();
  }
}

int DevServer::Run() {
  const standin::LoadOutcome load = load_watch_.Watch(
      [this] { return load::LoadPluginInto(host_, options_.plugin, ConfigPath()); });
  // A live server runs on without the plugin until a reload finds it; a simulation of the game
  // alone would be no preview of the plugin, and must not pass for one.
  if (options_.simulate_ticks && !load.loaded) {
    throw std::runtime_error("simulation not run: the plugin did not load");
  }
  loop_.Start();
  StartStopTriggers();
  // Virtual time runs apart from the machine's clock by design.
  if (!options_.simulate_ticks) LookAtTheMachinesClock();
  if (!options_.simulate_ticks && options_.read_console) {
    console_.Start();
  } else if (!options_.simulate_ticks) {
    host_.Log().info("console input not read (--no-console): running until a signal{}",
                     options_.run_for_seconds ? " or --run-for" : "");
  }
  RunGame();
  std::vector<std::string> summary = ledger_.Summary();
  try {
    ledger_.Close();
  } catch (const std::exception& error) {
    host_.Log().error("{}", error.what());
    if (status_ == 0) status_ = 1;
  }
  AddStopToSummary(summary);
  if (const std::string zone = text::SummaryZoneLine(); !zone.empty() && !summary.empty()) {
    summary.insert(summary.begin(), zone);
  }
  sink_->Print(record::SummaryText(summary));
  sink_->Finish();
  if (const int error = sink_->OutputError(); IsOutputFailure(error)) {
    status_ = StandardOutputFailed(std::strerror(error), status_);
  }
  // Windows may end the process as soon as this is said.
  session_end_.Done();
  // Everything is done but what exit would do: the flush of standard output would wait for
  // the console's thread, held in a write to a stopped terminal.
  if (console_.LeftBehind()) std::_Exit(status_);
  return status_;
}

// The progress line is gone before the summary is printed, which then starts on a line of
// its own.
void DevServer::RunGame() {
  std::optional<SimulationProgress> progress;
  if (progress_ && virtual_ticks_ != nullptr) {
    progress.emplace(progress_, [ticks = virtual_ticks_] { return ticks->Reached(); });
  }
  game_.run();
}

std::string DevServer::ConfigPath() const { return ConfigPathOf(options_); }

// A load that blocks keeps the game thread, and with it the --run-for timer: the run cannot
// end cleanly then, hence a status that says so.
std::optional<load::LoadWatch::EndOfRun> DevServer::EndOfRun() {
  if (!end_of_run_) return std::nullopt;
  return load::LoadWatch::EndOfRun{*end_of_run_, 1, [this] { sink_->Finish(); }};
}

// The timeline and chart files; the summary in a simulation.
record::LedgerOutputs DevServer::LedgerOutputs() {
  record::LedgerOutputs outputs;
  outputs.timeline_path = options_.timeline_file;
  // No tick after this one; the rest once the write's call has returned, which may have come
  // from within the plugin, which cannot be unloaded there and then.
  outputs.on_timeline_failure = [this] {
    loop_.Stop();
    asio::post(game_, [this] { Stop(1, "a timeline write that failed"); });
  };
  outputs.summary = options_.simulate_ticks.has_value();
  outputs.chart_path = options_.chart_file;
  outputs.chart_zone = text::ChartZoneName();
  outputs.kept = KeptFilesOf(options_);
  return outputs;
}

// Read whole before the run starts, so that a script with a bad line runs none of it.
void DevServer::ScheduleCommands() {
  if (options_.commands_file.empty()) return;
  const std::int64_t start = platform::WallClockTicks();
  std::vector<text::ScriptedCommand> script;
  try {
    std::error_code ignored;
    if (std::filesystem::is_directory(options_.commands_file, ignored)) {
      throw std::runtime_error("is a directory");
    }
    std::ifstream in(options_.commands_file);
    if (!in) throw std::runtime_error(std::strerror(errno));
    script = text::ReadCommandScript(in, start, start + *options_.simulate_ticks);
  } catch (const std::exception& error) {
    throw std::runtime_error(
        fmt::format("--commands {}: {}; simulation not run", options_.commands_file, error.what()));
  }
  for (text::ScriptedCommand& scripted : script) {
    virtual_ticks_->At(scripted.ticks, [this, scripted = std::move(scripted)] {
      host_.Log().info("--commands line {}: {}", scripted.line, text::Printable(scripted.command));
      commands_.Run(scripted.command);
    });
  }
  host_.Log().info("--commands {}: {} to run", options_.commands_file, script.size());
}

// Not in a simulation, which reads no input: its run is given whole by the options.
rcon::RconControl* DevServer::StartRcon() {
  if (options_.simulate_ticks) return nullptr;
  std::optional<rcon::RconPassword> password;
  try {
    password = rcon::RconPassword::Find(options_.rcon_password_file, host_.Log());
    if (password) rcon::EnsureDescriptorHeadroom(options_.rcon_limits.max_clients, host_.Log());
  } catch (const std::exception& error) {
    throw std::runtime_error(fmt::format("RCON: {}", error.what()));
  }
  if (!password) {
    host_.Log().info("RCON off: no password (HOROLANE_RCON_PASSWORD or --rcon-password-file)");
    return nullptr;
  }
  rcon_.emplace(
      game_, [this](const std::string& body) { return rcon_answers_.Run(body); },
      std::move(*password), options_.rcon_limits, host_.Log());
  try {
    const auto bound = rcon_->Listen(options_.rcon_bind, options_.rcon_port);
    host_.Log().info("RCON listening on {}", rcon::PeerText(bound));
  } catch (const std::exception& error) {
    throw std::runtime_error(fmt::format("RCON cannot listen on {} port {}: {}", options_.rcon_bind,
                                         options_.rcon_port, error.what()));
  }
  rcon_->Start();
  return &*rcon_;
}

void DevServer::StartStopTriggers() {
  signals_.async_wait([this](std::error_code error, int signal) {
    if (!error) OnSignal(signal);
  });
  if (!end_of_run_) return;
  run_for_.expires_at(*end_of_run_);
  run_for_.async_wait([this](std::error_code error) {
    if (error) return;
    host_.Log().info("ran for {} s: stopping", *options_.run_for_seconds);
    Stop(0);
  });
}

void DevServer::LookAtTheMachinesClock() {
  clock_look_.expires_after(std::chrono::seconds(1));
  clock_look_.async_wait([this](std::error_code error) {
    if (error) return;
    const std::optional<std::string> step =
        clock_watch_.Look(std::chrono::steady_clock::now(), loop::MachineClockTicks());
    if (step) host_.Log().warn("{}", *step);
    LookAtTheMachinesClock();
  });
}

void DevServer::RunConsoleLines(const std::vector<console::ConsoleLine>& lines) {
  for (const console::ConsoleLine& line : lines) {
    // A line after `quit` in the same batch is not run.
    if (stopping_) return;
    if (line.cut) {
      host_.Log().warn("console line longer than {} bytes: cut there, the rest of it skipped",
                       console::kMaxConsoleLine);
    }
    commands_.Run(line.text);
  }
}

void DevServer::EndOfInput() {
  if (options_.run_for_seconds) {
    host_.Log().info("end of input; running on until --run-for has passed");
    return;
  }
  host_.Log().info("end of input: stopping");
  Stop(0);
}

// A live server stopped by a signal has done what it was run for; a simulation has not reached
// its end, and must not pass for a whole one.
void DevServer::OnSignal(int signal) {
  host_.Log().info("signal {}: stopping", signal);
  if (options_.simulate_ticks) {
    Stop(128 + signal, fmt::format("signal {}", signal));
  } else {
    Stop(0);
  }
}

// As SIGHUP on Linux, whose number a simulation's status carries here too.
void DevServer::OnSessionEnd(const std::string& event) {
  host_.Log().info("{}: stopping", event);
  if (options_.simulate_ticks) {
    Stop(128 + 1, event);
  } else {
    Stop(0);
  }
}

void DevServer::Stop(int status, std::string cause) {
  if (stopping_) return;
  stopping_ = true;
  status_ = status;
  stop_cause_ = std::move(cause);
  if (rcon_) rcon_->Stop();
  console_.Stop();
  loop_.Stop();
  signals_.cancel();
  run_for_.cancel();
  clock_look_.cancel();
  host_.UnloadPlugin();
  host_.Log().info("stopped");
  game_.stop();
}

// Filled to 80 columns as the rest of the summary is.
void DevServer::AddStopToSummary(std::vector<std::string>& summary) const {
  if (summary.empty() || stop_cause_.empty()) return;
  const std::vector<std::string> lines =
      text::Filled({"simulation cut short by " + stop_cause_,
                    "at " + text::FormatLocalInstant(platform::WallClockTicks()) + ",",
                    "before its end at " + text::FormatLocalInstant(virtual_ticks_->End())},
                   2);
  summary.insert(summary.end(), lines.begin(), lines.end());
}

}  // namespace devserver::app
