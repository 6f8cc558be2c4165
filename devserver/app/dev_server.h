#pragma once

#include "devserver/app/options.h"
#include "devserver/app/session_end.h"
#include "devserver/console/commands.h"
#include "devserver/console/console.h"
#include "devserver/console/progress_line.h"
#include "devserver/console/rcon_answers.h"
#include "devserver/console/sink.h"
#include "devserver/load/load_watch.h"
#include "devserver/loop/clock_step_watch.h"
#include "devserver/loop/game_loop.h"
#include "devserver/loop/tick_source.h"
#include "devserver/loop/virtual_time_ticks.h"
#include "devserver/rcon/server.h"
#include "devserver/record/write_ledger.h"
#include "devserver/record/write_voice.h"
#include "standin/host.h"

#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>
#include <asio/steady_timer.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace devserver::app {

// The server's run, from the options to the exit status: the log's sink and the host, which
// outlive the server, then the server itself.
//
// Errors take one form in the server: a piece or a step that cannot do its work throws (a
// std::runtime_error or std::system_error saying why, with the option it came from). A step of
// the start (the server's construction, the plugin's first load in a simulation) is caught
// here, in RunServer alone, which logs it and ends the run with status 1; a console command's
// is caught where the command runs, and fails that command alone; closing the timeline and
// chart at the end is caught in Run, since the summary and the run's status stand without
// them. Only what asio reports to a handler stays an std::error_code, handled in that
// handler. A bad option is refused before any of this (options.h).
int RunServer(ServerOptions options);

// The development server: the plugin loaded into the host, the game loop, the console and
// RCON, each piece given what it needs as it is made. The thread that calls Run is the game
// thread, the only one that calls into the host and the plugin.
class DevServer {
 public:
  // Throws std::runtime_error when a file the options name cannot be opened or RCON cannot
  // start; `host` has been set up for the options (SetUpHost) and logs to `sink`. `progress`,
  // when given, is where a simulation shows how far it has come.
  DevServer(ServerOptions options, standin::Host& host, std::shared_ptr<console::ConsoleSink> sink,
            std::shared_ptr<console::ProgressLine> progress = nullptr);
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // Until quit, end of input, a signal, --run-for or the end of --simulate; the process's exit
  // status. Throws std::runtime_error when a simulation cannot run.
  int Run();

 private:
  // The run itself: Run less --check and what a thread that cannot start leaves to undo.
  int Serve();
  // The game thread's work until the run stops, with a simulation's progress shown meanwhile.
  void RunGame();
  std::string ConfigPath() const;
  std::optional<load::LoadWatch::EndOfRun> EndOfRun();
  std::unique_ptr<loop::TickSource> MakeTickSource(std::function<void()> on_end);
  record::LedgerOutputs LedgerOutputs();
  rcon::RconControl* StartRcon();
  void ScheduleCommands();
  void StartStopTriggers();
  void LookAtTheMachinesClock();
  void RunConsoleLines(const std::vector<console::ConsoleLine>& lines);
  void EndOfInput();
  void OnSignal(int signal);
  void OnSessionEnd(const std::string& event);
  // `cause` says what cut a simulation short, for its summary; empty for its planned end.
  void Stop(int status, std::string cause = {});
  void AddStopToSummary(std::vector<std::string>& summary) const;

  ServerOptions options_;
  standin::Host& host_;
  std::shared_ptr<console::ConsoleSink> sink_;
  std::shared_ptr<console::ProgressLine> progress_;
  // When --run-for ends the run, counted from the server's construction.
  std::optional<std::chrono::steady_clock::time_point> end_of_run_;
  // Before the game context, so that it outlives the connections that the game thread's
  // queue may still hold when the server stops; made once the context is (StartRcon).
  std::optional<rcon::RconServer> rcon_;
  asio::io_context game_;
  record::WriteLedger ledger_;
  record::WriteVoice voice_;
  console::RconAnswers rcon_answers_;
  loop::VirtualTimeTicks* virtual_ticks_ = nullptr;  // ticks_, in a simulation
  std::unique_ptr<loop::TickSource> ticks_;
  loop::GameLoop loop_;
  load::LoadWatch load_watch_;
  rcon::RconControl* rcon_control_;  // rcon_, or null while RCON is off
  console::ConsoleCommands commands_;
  console::Console console_;
  asio::signal_set signals_;
  asio::steady_timer run_for_;
  loop::ClockStepWatch clock_watch_;
  asio::steady_timer clock_look_;  // once a second, in real time only
  bool stopping_ = false;
  int status_ = 0;
  std::string stop_cause_;
  // Last: gone first, before anything a stop it asks for would reach.
  SessionEndStop session_end_;
};

}  // namespace devserver::app
