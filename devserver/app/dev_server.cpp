#include "devserver/app/dev_server.h"

#include "devserver/app/command_script.h"
#include "devserver/app/host_set_up.h"
#include "devserver/app/simulation_progress.h"
#include "devserver/app/standard_output.h"
#include "devserver/load/plugin_load.h"
#include "devserver/loop/real_time_ticks.h"
#include "devserver/loop/virtual_time_ticks.h"
#include "devserver/rcon/descriptor_headroom.h"
#include "devserver/record/day_summary.h"
#include "devserver/text/local_time_text.h"
#include "devserver/text/log_text.h"
#include "devserver/text/time_zone_name.h"
#include "devserver/text/wrapped_text.h"
#include "platform/wall_clock.h"

#include <fmt/format.h>
#include <asio/post.hpp>

#include <cerrno>
#include <cmath>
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
    return std::make_unique<loop::RealTimeTicks>(*pieces_.game, period,
                                                 ClockIsSimulated(options_) ? options_.speed : 0.0);
  }
  return std::make_unique<loop::VirtualTimeTicks>(*pieces_.game, period, *options_.simulate_ticks,
                                                  std::move(on_end));
}

int RunServer(ServerOptions options) {
  std::shared_ptr<console::Sink> sink;
  std::optional<standin::Host> host;
  try {
    // Only a terminal shows it: what goes to a pipe or a file stays as it always was.
    const auto progress = options.simulate_ticks && console::ProgressLine::Possible()
                              ? std::make_shared<console::ProgressLine>()
                              : nullptr;
    sink = std::make_shared<console::Sink>(
        standin::kHostLoggerName, ClockIsSimulated(options) ? &platform::WallClockTicks : nullptr,
        progress);
    // The chart draws resetdays' limit: the plugin's own reading of it, asked before the host
    // of the run exists, as only one host may be alive.
    if (options.simulate_ticks && !options.chart_file.empty()) {
      options.reset_limit = ResetLimitOf(options);
    }
    host.emplace(standin::GameLayout{}, LogSinks{sink});
    SetUpHost(*host, *sink, options);
    DevServer server(std::move(options), *host, sink, progress);
    return server.Run();
  } catch (const Failure&) {
    throw;
  } catch (const std::exception& error) {
    // The log's own thread may be what could not start; once it runs, the reason is told in
    // the log, beside the rest of the run, and there alone.
    if (!host) throw Failure(kRunFailed, error.what());
    host->Log().error("{}", error.what());
    // What the server had started was undone on the way here; the plugin goes with the host.
    host->UnloadPlugin();
    throw Failure(kRunFailed, error.what(), true);
  }
}

DevServer::DevServer(ServerOptions options, standin::Host& host,
                     std::shared_ptr<console::Sink> sink,
                     std::shared_ptr<console::ProgressLine> progress)
    : options_(std::move(options)),
      host_(host),
      sink_(std::move(sink)),
      progress_(std::move(progress)) {
  if (options_.run_for_seconds) {
    end_of_run_ = std::chrono::steady_clock::now() + Seconds(*options_.run_for_seconds);
  }
  Assemble();
  if (ClockIsSimulated(options_)) {
    pieces_.clock_watch->OwnClock("--clock/--speed", "restart without them to follow the machine");
  }
  if (options_.simulate_ticks) {
    host_.Log().info(
        "simulating {} in virtual time, a tick every {} ms; console input and RCON "
        "are not read",
        options_.simulate_text, options_.tick_ms);
    ScheduleCommands();
  }
}

// Each piece after those it is given. The callbacks that reach back into the server run only
// once the server is whole: none is called before Run.
void DevServer::Assemble() {
  Pieces& p = pieces_;
  p.game = std::make_unique<asio::io_context>();
  p.ledger = std::make_unique<record::WriteLedger>(host_, LedgerOutputs());
  p.voice = std::make_unique<record::WriteVoice>(host_);
  p.forced_updates = host_.OnForcedUpdate([this](const standin::ForcedUpdate& update) {
    pieces_.ledger->Record(update.writer, update.day_number);
    pieces_.voice->Written(update.writer, update.day_number);
  });
  p.rcon_answers = std::make_unique<console::RconAnswers>(
      host_, options_.simulate_ticks ? 0.0 : options_.speed, *p.voice);
  p.ticks = MakeTickSource([this] {
    host_.Log().info("simulated {}: stopping", options_.simulate_text);
    Stop(0);
  });
  if (options_.simulate_ticks)
    p.virtual_ticks = static_cast<loop::VirtualTimeTicks*>(p.ticks.get());
  p.loop = std::make_unique<loop::GameLoop>(host_, *p.ticks, *p.ledger, options_.day_seconds);
  p.load_watch = std::make_unique<load::Watchdog>(host_, ConfigPath(), EndOfRun());
  p.rcon = StartRcon();
  p.clock_watch = std::make_unique<loop::ClockStepWatch>(std::chrono::steady_clock::now(),
                                                         loop::MachineClockTicks());
  p.commands = std::make_unique<console::Commands>(console::CommandTargets{
      .host = host_,
      .plugin_path = options_.plugin,
      .config_path = ConfigPath(),
      .speed = options_.simulate_ticks ? 0.0 : options_.speed,
      .load_watch = *p.load_watch,
      .rcon = p.rcon.get(),
      .quit = [this] { Stop(0); },
      .clock_set =
          [this](std::int64_t from, std::int64_t to) {
            sink_->StampWith(&platform::WallClockTicks);
            pieces_.clock_watch->OwnClock("set by the console's clock",
                                          "restart to follow the machine");
            if (pieces_.virtual_ticks == nullptr) return;
            pieces_.virtual_ticks->MoveTo(to);
            pieces_.ledger->ClockJumped(from, to);
          },
      .voice = *p.voice,
      .answer = [this](const std::vector<std::string>& lines) { sink_->Answer(lines); }});
  p.console = std::make_unique<console::Reader>(
      *sink_,
      [this](std::vector<console::Line> lines, std::function<void()> taken) {
        asio::post(*pieces_.game, [this, lines = std::move(lines), taken = std::move(taken)] {
          RunConsoleLines(lines);
          taken();
        });
      },
      [this] { asio::post(*pieces_.game, [this] { EndOfInput(); }); });
  p.signals = std::make_unique<asio::signal_set>(*p.game, SIGINT, SIGTERM);
#if !defined(_WIN32)
  // The terminal closed: as clean a stop as any other.
  p.signals->add(SIGHUP);
#endif
  p.run_for = std::make_unique<asio::steady_timer>(*p.game);
  p.clock_look = std::make_unique<asio::steady_timer>(*p.game);
  // Last: a session's end asks for a stop, which reaches every piece before it.
  p.session_end = std::make_unique<SessionEndStop>([this](const std::string& event) {
    asio::post(*pieces_.game, [this, event] { OnSessionEnd(event); });
  });
}

// The reverse of Assemble, but for RCON, which outlives the game context: the handlers that
// the game thread's queue may still hold keep connections of its.
DevServer::Pieces::~Pieces() {
  session_end.reset();
  clock_look.reset();
  run_for.reset();
  signals.reset();
  console.reset();
  commands.reset();
  clock_watch.reset();
  load_watch.reset();
  loop.reset();
  virtual_ticks = nullptr;
  ticks.reset();
  rcon_answers.reset();
  forced_updates.Reset();
  voice.reset();
  ledger.reset();
  game.reset();
  rcon.reset();
}

int DevServer::Run() {
  const standin::LoadOutcome load = pieces_.load_watch->Watch(
      [this] { return load::LoadPluginInto(host_, options_.plugin, ConfigPath()); });
  // A live server runs on without the plugin until a reload finds it; a simulation of the game
  // alone would be no preview of the plugin, and must not pass for one.
  if (options_.simulate_ticks && !load.loaded) {
    throw std::runtime_error("simulation not run: the plugin did not load");
  }
  pieces_.loop->Start();
  StartStopTriggers();
  // Virtual time runs apart from the machine's clock by design.
  if (!options_.simulate_ticks) LookAtTheMachinesClock();
  if (!options_.simulate_ticks && options_.read_console) {
    pieces_.console->Start();
  } else if (!options_.simulate_ticks) {
    host_.Log().info("console input not read (--no-console): running until a signal{}",
                     options_.run_for_seconds ? " or --run-for" : "");
  }
  RunGame();
  std::vector<std::string> summary = pieces_.ledger->Summary();
  try {
    pieces_.ledger->Close();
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
  const int output_error = IsOutputFailure(sink_->OutputError()) ? sink_->OutputError() : 0;
  // Windows may end the process as soon as this is said.
  pieces_.session_end->Done();
  // Everything is done but what exit would do: the flush of standard output would wait for
  // the console's thread, held in a write to a stopped terminal. Main is not returned to, so
  // a failure is told here, as main would tell it.
  if (pieces_.console->LeftBehind()) {
    std::_Exit(output_error != 0 ? LeaveWith(OutputFailure(std::strerror(output_error))) : status_);
  }
  if (output_error != 0) throw OutputFailure(std::strerror(output_error));
  return status_;
}

// The progress line is gone before the summary is printed, which then starts on a line of
// its own.
void DevServer::RunGame() {
  std::optional<SimulationProgress> progress;
  if (progress_ && pieces_.virtual_ticks != nullptr) {
    progress.emplace(progress_, [ticks = pieces_.virtual_ticks] { return ticks->Reached(); });
  }
  pieces_.game->run();
}

std::string DevServer::ConfigPath() const { return ConfigPathOf(options_); }

// A load that blocks keeps the game thread, and with it the --run-for timer: the run cannot
// end cleanly then, hence a status that says so.
std::optional<load::Watchdog::EndOfRun> DevServer::EndOfRun() {
  if (!end_of_run_) return std::nullopt;
  return load::Watchdog::EndOfRun{*end_of_run_, 1, [this] { sink_->Finish(); }};
}

// The timeline and chart files; the summary in a simulation.
record::LedgerOutputs DevServer::LedgerOutputs() {
  record::LedgerOutputs outputs;
  outputs.timeline_path = options_.timeline_file;
  // No tick after this one; the rest once the write's call has returned, which may have come
  // from within the plugin, which cannot be unloaded there and then.
  outputs.on_timeline_failure = [this] {
    pieces_.loop->Stop();
    asio::post(*pieces_.game, [this] { Stop(1, "a timeline write that failed"); });
  };
  outputs.summary = options_.simulate_ticks.has_value();
  outputs.game_day_ticks =
      static_cast<std::int64_t>(std::llround(options_.day_seconds * platform::kTicksPerSecond));
  outputs.reset_limit = options_.reset_limit;
  outputs.chart_path = options_.chart_file;
  outputs.chart_zone = text::ChartZoneName();
  outputs.kept = KeptFilesOf(options_);
  return outputs;
}

// Read whole before the run starts, so that a script with a bad line runs none of it.
void DevServer::ScheduleCommands() {
  if (options_.commands_file.empty()) return;
  const std::int64_t start = platform::WallClockTicks();
  std::vector<ScriptedCommand> script;
  try {
    std::error_code ignored;
    if (std::filesystem::is_directory(options_.commands_file, ignored)) {
      throw std::runtime_error("is a directory");
    }
    std::ifstream in(options_.commands_file);
    if (!in) throw std::runtime_error(std::strerror(errno));
    script = ReadCommandScript(in, start, start + *options_.simulate_ticks);
  } catch (const std::exception& error) {
    throw std::runtime_error(
        fmt::format("--commands {}: {}; simulation not run", options_.commands_file, error.what()));
  }
  for (ScriptedCommand& scripted : script) {
    if (!scripted.time_note.empty()) {
      host_.Log().info("--commands line {}: {}", scripted.line, scripted.time_note);
    }
    pieces_.virtual_ticks->At(scripted.ticks, [this, scripted = std::move(scripted)] {
      host_.Log().info("--commands line {}: {}", scripted.line, text::Printable(scripted.command));
      pieces_.commands->Run(scripted.command);
    });
  }
  host_.Log().info("--commands {}: {} to run", options_.commands_file, script.size());
}

// Not in a simulation, which reads no input: its run is given whole by the options.
std::unique_ptr<rcon::Server> DevServer::StartRcon() {
  if (options_.simulate_ticks) return nullptr;
  std::optional<rcon::Password> password;
  try {
    password = rcon::Password::Find(options_.rcon_password_file, host_.Log());
    if (password) rcon::EnsureDescriptorHeadroom(options_.rcon_limits.max_clients, host_.Log());
  } catch (const std::exception& error) {
    throw std::runtime_error(fmt::format("RCON: {}", error.what()));
  }
  if (!password) {
    host_.Log().info("RCON off: no password (HOROLANE_RCON_PASSWORD or --rcon-password-file)");
    return nullptr;
  }
  auto server = std::make_unique<rcon::Server>(
      *pieces_.game, [this](const std::string& body) { return pieces_.rcon_answers->Run(body); },
      std::move(*password), options_.rcon_limits, host_.Log());
  try {
    const auto bound = server->Listen(options_.rcon_bind, options_.rcon_port);
    host_.Log().info("RCON listening on {}", rcon::PeerText(bound));
  } catch (const std::exception& error) {
    throw std::runtime_error(fmt::format("RCON cannot listen on {} port {}: {}", options_.rcon_bind,
                                         options_.rcon_port, error.what()));
  }
  server->Start();
  return server;
}

void DevServer::StartStopTriggers() {
  pieces_.signals->async_wait([this](std::error_code error, int signal) {
    if (!error) OnSignal(signal);
  });
  if (!end_of_run_) return;
  pieces_.run_for->expires_at(*end_of_run_);
  pieces_.run_for->async_wait([this](std::error_code error) {
    if (error) return;
    host_.Log().info("ran for {} s: stopping", *options_.run_for_seconds);
    Stop(0);
  });
}

void DevServer::LookAtTheMachinesClock() {
  pieces_.clock_look->expires_after(std::chrono::seconds(1));
  pieces_.clock_look->async_wait([this](std::error_code error) {
    if (error) return;
    const std::optional<std::string> step =
        pieces_.clock_watch->Look(std::chrono::steady_clock::now(), loop::MachineClockTicks());
    if (step) host_.Log().warn("{}", *step);
    LookAtTheMachinesClock();
  });
}

void DevServer::RunConsoleLines(const std::vector<console::Line>& lines) {
  for (const console::Line& line : lines) {
    // A line after `quit` in the same batch is not run.
    if (stopping_) return;
    // Run cut, its start would be a command nobody typed ("day.set" and blanks, then part of
    // the number).
    if (line.TooLong()) {
      host_.Log().warn(
          "console line longer than {} bytes: refused, nothing of it run (it "
          "begins \"{}\")",
          line.longer_than, text::Printable(line.text, 40));
      continue;
    }
    pieces_.commands->Run(line.text);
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
  if (pieces_.rcon) pieces_.rcon->Stop();
  pieces_.console->Stop();
  pieces_.loop->Stop();
  pieces_.signals->cancel();
  pieces_.run_for->cancel();
  pieces_.clock_look->cancel();
  host_.UnloadPlugin();
  host_.Log().info("stopped");
  pieces_.game->stop();
}

// Filled to 80 columns as the rest of the summary is.
void DevServer::AddStopToSummary(std::vector<std::string>& summary) const {
  if (summary.empty() || stop_cause_.empty()) return;
  const std::vector<std::string> lines =
      text::Filled({"simulation cut short by " + stop_cause_,
                    "at " + text::FormatLocalInstant(platform::WallClockTicks()) + ",",
                    "before its end at " + text::FormatLocalInstant(pieces_.virtual_ticks->End())},
                   2);
  summary.insert(summary.end(), lines.begin(), lines.end());
}

}  // namespace devserver::app
