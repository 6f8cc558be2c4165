#include "devserver/app/dev_server.h"

#include "devserver/app/standard_output.h"
#include "devserver/text/thread_start.h"

#include "devserver/check/config_check.h"
#include "devserver/load/plugin_load.h"
#include "devserver/loop/real_time_ticks.h"
#include "devserver/loop/virtual_time_ticks.h"
#include "devserver/rcon/descriptor_headroom.h"
#include "devserver/record/day_summary.h"
#include "devserver/text/command_script.h"
#include "devserver/text/local_time_text.h"
#include "devserver/text/log_text.h"
#include "devserver/text/time_zone_name.h"
#include "platform/wall_clock.h"
#include "standin/clock_source.h"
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

DevServer::DevServer(ServerOptions options)
    : options_(std::move(options)),
      host_(standin::Host::Instance()),
      sink_(std::make_shared<console::ConsoleSink>()),
      ledger_(host_),
      ticks_(MakeTickSource([this] {
        host_.Log().info("simulated {}: stopping", options_.simulate_text);
        Stop(0);
      })),
      loop_(host_, *ticks_, ledger_, options_.day_seconds),
      commands_(host_, options_.plugin, ConfigPath(),
                options_.simulate_ticks ? 0.0 : options_.speed, [this] { Stop(0); }),
      load_watch_(host_, ConfigPath()),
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
      run_for_(game_) {
#if !defined(_WIN32)
  // The terminal closed: as clean a stop as any other.
  signals_.add(SIGHUP);
#endif
}

// A run that ended early, before the end of Run, has its last lines to write still.
DevServer::~DevServer() { sink_->Finish(); }

int DevServer::Run() {
#if defined(_WIN32)
  if (ClockIsSimulated(options_)) {
    std::fprintf(stderr,
                 "--clock, --speed and --simulate need the Linux build: on Windows the plugin "
                 "reads the system clock\n");
    return 2;
  }
#endif
  if (options_.check) return Check();
  try {
    return Serve();
  } catch (const text::ThreadStartFailure& failure) {
    // Whatever had started is stopped, the plugin unloaded if it had loaded.
    host_.Log().error("{}; stopping", failure.what());
    Stop(1);
    sink_->Finish();
    return 1;
  }
}

int DevServer::Serve() {
  WatchLoads();
  SetUpHost();
  if (!StartInputs()) return 1;
  const standin::LoadOutcome load = load_watch_.Watch(
      [this] { return load::LoadPluginInto(host_, options_.plugin, ConfigPath()); });
  // A live server runs on without the plugin until a reload finds it; a simulation of the game
  // alone would be no preview of the plugin, and must not pass for one.
  if (options_.simulate_ticks && !load.loaded) {
    host_.Log().error("simulation not run: the plugin did not load");
    return 1;
  }
  loop_.Start();
  StartStopTriggers();
  if (!options_.simulate_ticks && options_.read_console) {
    console_.Start();
  } else if (!options_.simulate_ticks) {
    host_.Log().info("console input not read (--no-console): running until a signal{}",
                     options_.run_for_seconds ? " or --run-for" : "");
  }
  game_.run();
  std::vector<std::string> summary;
  if (!ledger_.Finish(summary) && status_ == 0) status_ = 1;
  AddStopToSummary(summary);
  sink_->Print(record::SummaryText(summary));
  sink_->Finish();
  if (const int error = sink_->OutputError(); IsOutputFailure(error)) {
    status_ = StandardOutputFailed(std::strerror(error), status_);
  }
  // Everything is done but what exit would do: the flush of standard output would wait for
  // the console's thread, held in a write to a stopped terminal.
  if (console_.LeftBehind()) std::_Exit(status_);
  return status_;
}

std::string DevServer::ConfigPath() const { return ConfigPathOf(options_); }

// No log: the report alone, on standard output, with the clock still at its start.
int DevServer::Check() {
#if !defined(_WIN32)
  platform::UseSimulatedClock(options_.clock_ticks.value_or(platform::WallClockTicks()), 0.0);
#endif
  int status = 1;
  const std::vector<std::string> report =
      check::CheckConfig(host_,
                         {options_.server_dir, options_.plugin, platform::WallClockTicks(),
                          options_.tick_ms, options_.start_day},
                         status);
  std::string text;
  for (const std::string& line : report) text += line + "\n";
  const std::string reason = WriteStandardOutput(text);
  return reason.empty() ? status : StandardOutputFailed(reason, status);
}

void DevServer::WatchLoads() {
  if (options_.run_for_seconds) {
    end_of_run_ = std::chrono::steady_clock::now() + Seconds(*options_.run_for_seconds);
    // A load that blocks keeps the game thread, and with it the --run-for timer: the run
    // cannot end cleanly then, hence a status that says so.
    load_watch_.EndRunAt(*end_of_run_, 1, [this] { sink_->Finish(); });
  }
  commands_.WatchLoads(load_watch_);
}

// The timeline and chart files, and RCON but in a simulation, which reads no input: its run is
// given whole by the options.
bool DevServer::StartInputs() {
  try {
    if (!options_.timeline_file.empty()) {
      // No tick after this one; the rest once the write's call has returned, which may have
      // come from within the plugin, which cannot be unloaded there and then.
      ledger_.KeepTimeline(options_.timeline_file, KeptFilesOf(options_), [this] {
        loop_.Stop();
        asio::post(game_, [this] { Stop(1, "a timeline write that failed"); });
      });
    }
  } catch (const std::exception& error) {
    host_.Log().error("--timeline: {}", error.what());
    return false;
  }
  try {
    const char* zone = std::getenv("TZ");
    if (!options_.chart_file.empty()) {
      ledger_.KeepChart(options_.chart_file, KeptFilesOf(options_), zone ? zone : "");
    }
  } catch (const std::exception& error) {
    host_.Log().error("--chart: {}", error.what());
    return false;
  }
  if (options_.simulate_ticks) {
    host_.Log().info(
        "simulating {} in virtual time, a tick every {} ms; console input and RCON "
        "are not read",
        options_.simulate_text, options_.tick_ms);
    ledger_.KeepSummary();
    return ScheduleCommands();
  }
  return StartRcon();
}

// Read whole before the run starts, so that a script with a bad line runs none of it.
bool DevServer::ScheduleCommands() {
  if (options_.commands_file.empty()) return true;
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
    host_.Log().error("--commands {}: {}; simulation not run", options_.commands_file,
                      error.what());
    return false;
  }
  for (text::ScriptedCommand& scripted : script) {
    virtual_ticks_->At(scripted.ticks, [this, scripted = std::move(scripted)] {
      host_.Log().info("--commands line {}: {}", scripted.line, text::Printable(scripted.command));
      commands_.Run(scripted.command);
    });
  }
  host_.Log().info("--commands {}: {} to run", options_.commands_file, script.size());
  return true;
}

void DevServer::SetUpHost() {
#if !defined(_WIN32)
  // Without --clock, --speed or --simulate the plugin reads the machine's clock, as on a real
  // server: a step of it (NTP, an administrator's date) reaches the policies as it would there.
  // Otherwise a simulated clock from the options' start and at their rate; in virtual time it
  // stands still between the steps the game loop makes.
  if (ClockIsSimulated(options_)) {
    platform::UseSimulatedClock(options_.clock_ticks.value_or(platform::WallClockTicks()),
                                options_.simulate_ticks ? 0.0 : options_.speed);
    sink_->StampWith(&platform::WallClockTicks);
  }
  commands_.OnClockSet([this](std::int64_t ticks) {
    sink_->StampWith(&platform::WallClockTicks);
    if (virtual_ticks_ != nullptr) virtual_ticks_->MoveTo(ticks);
  });
#endif
  host_.Reset({}, {sink_});
  sink_->ReportAs(host_.Log().name());
  if (options_.quiet) {
    // The sink's level holds for every logger on it; the host's own then skips formatting
    // the lines it would not print.
    sink_->set_level(spdlog::level::warn);
    host_.Log().set_level(spdlog::level::warn);
  }
  host_.OnForcedUpdate([this](const standin::ForcedUpdate& update) {
    ledger_.Record(update.writer, update.day_number);
  });
  host_.SetCurrentDir(options_.server_dir);
  host_.Game().SetDayNumber(options_.start_day);
  host_.Log().info("server dir {}, day {}, local time {} (TZ {}), {}", options_.server_dir,
                   options_.start_day, text::FormatLocalTime(platform::WallClockTicks()),
                   std::getenv("TZ") != nullptr ? std::getenv("TZ") : "unset",
                   options_.simulate_ticks ? std::string("virtual time")
                                           : fmt::format("clock speed x{}", options_.speed));
  // A simulation with such a zone was refused among the options; a live server runs on in UTC.
  if (const std::string zone = text::TimeZoneProblem(std::getenv("TZ")); !zone.empty()) {
    host_.Log().warn("{}", zone);
  }
}

bool DevServer::StartRcon() {
  std::string warning;
  std::optional<rcon::RconPassword> password;
  std::string raised;
  try {
    password = rcon::RconPassword::Find(options_.rcon_password_file, warning);
    if (password) raised = rcon::EnsureDescriptorHeadroom(options_.rcon_limits.max_clients);
  } catch (const std::exception& error) {
    host_.Log().error("RCON: {}", error.what());
    return false;
  }
  if (!warning.empty()) host_.Log().warn("RCON: {}", warning);
  if (!password) {
    host_.Log().info("RCON off: no password (HOROLANE_RCON_PASSWORD or --rcon-password-file)");
    return true;
  }
  if (!raised.empty()) host_.Log().info("RCON: {}", raised);
  rcon_.emplace(
      game_, [this](const std::string& body) { return rcon::RunRconBody(host_, body); },
      std::move(*password), options_.rcon_limits, host_.Log());
  try {
    const auto bound = rcon_->Listen(options_.rcon_bind, options_.rcon_port);
    host_.Log().info("RCON listening on {}", rcon::PeerText(bound));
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
  host_.UnloadPlugin();
  host_.Log().info("stopped");
  game_.stop();
}

void DevServer::AddStopToSummary(std::vector<std::string>& summary) const {
  if (summary.empty() || stop_cause_.empty()) return;
  const std::int64_t now = platform::WallClockTicks();
  const std::int64_t end = virtual_ticks_->End();
  summary.push_back(fmt::format("simulation cut short by {} at {} {}, before its end at {} {}",
                                stop_cause_, text::FormatLocalTime(now), text::FormatUtcOffset(now),
                                text::FormatLocalTime(end), text::FormatUtcOffset(end)));
}

}  // namespace devserver::app
