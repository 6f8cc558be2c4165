#pragma once

#include "devserver/app/failure.h"
#include "devserver/app/options.h"
#include "devserver/app/session_end.h"
#include "devserver/console/commands.h"
#include "devserver/console/progress_line.h"
#include "devserver/console/rcon_answers.h"
#include "devserver/console/reader.h"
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
// here, in RunServer alone, which logs it, undoes what had started and throws it on to main
// as a Failure (kRunFailed, failure.h, told in the log alone); a console command's is caught where
// the command runs, and fails that command alone; closing the timeline and chart at the end is
// caught in Run, since the summary and the run's status stand without them. Standard output that
// could not be written fails the run with kCannotWork. Only what asio reports to a handler stays an
// std::error_code, handled in that handler. A bad option is refused before any of this
// (options.h).
int RunServer(ServerOptions options);

// The development server: the plugin loaded into the host, the game loop, the console and
// RCON, each piece made after those it needs (Assemble). The thread that calls Run is the game
// thread, the only one that calls into the host and the plugin.
class DevServer {
 public:
  // Throws std::runtime_error when a file the options name cannot be opened or RCON cannot
  // start; `host` has been set up for the options (SetUpHost) and logs to `sink`. `progress`,
  // when given, is where a simulation shows how far it has come.
  DevServer(ServerOptions options, standin::Host& host, std::shared_ptr<console::Sink> sink,
            std::shared_ptr<console::ProgressLine> progress = nullptr);
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // Until quit, end of input, a signal, --run-for or the end of --simulate; the process's exit
  // status. Throws std::runtime_error when a simulation cannot run.
  int Run();

 private:
  // The game thread's work until the run stops, with a simulation's progress shown meanwhile.
  void RunGame();
  std::string ConfigPath() const;
  std::optional<load::Watchdog::EndOfRun> EndOfRun();
  // The pieces, into pieces_.
  void Assemble();
  std::unique_ptr<loop::TickSource> MakeTickSource(std::function<void()> on_end);
  record::LedgerOutputs LedgerOutputs();
  std::unique_ptr<rcon::Server> StartRcon();
  void ScheduleCommands();
  void StartStopTriggers();
  void LookAtTheMachinesClock();
  void RunConsoleLines(const std::vector<console::Line>& lines);
  void EndOfInput();
  void OnSignal(int signal);
  void OnSessionEnd(const std::string& event);
  // `cause` says what cut a simulation short, for its summary; empty for its planned end.
  void Stop(int status, std::string cause = {});
  void AddStopToSummary(std::vector<std::string>& summary) const;

  // The server's pieces. Assemble makes each after those it needs, in the order it states;
  // ~Pieces lets them go in the order it states, also when the assembly stopped half-way.
  // Nothing rests on the order in which they are declared here.
  struct Pieces {
    Pieces() = default;
    Pieces(const Pieces&) = delete;
    Pieces& operator=(const Pieces&) = delete;
    ~Pieces();

    std::unique_ptr<asio::io_context> game;
    std::unique_ptr<record::WriteLedger> ledger;
    std::unique_ptr<record::WriteVoice> voice;
    standin::Subscription forced_updates;  // into the ledger and the voice
    std::unique_ptr<console::RconAnswers> rcon_answers;
    std::unique_ptr<loop::TickSource> ticks;
    loop::VirtualTimeTicks* virtual_ticks = nullptr;  // ticks, in a simulation
    std::unique_ptr<loop::GameLoop> loop;
    std::unique_ptr<load::Watchdog> load_watch;
    std::unique_ptr<rcon::Server> rcon;  // null while RCON is off
    std::unique_ptr<loop::ClockStepWatch> clock_watch;
    std::unique_ptr<console::Commands> commands;
    std::unique_ptr<console::Reader> console;
    std::unique_ptr<asio::signal_set> signals;
    std::unique_ptr<asio::steady_timer> run_for;
    std::unique_ptr<asio::steady_timer> clock_look;  // once a second, in real time only
    std::unique_ptr<SessionEndStop> session_end;     // the console's session ending, on Windows
  };

  // Given to the server, and outliving its pieces, which use them.
  ServerOptions options_;
  standin::Host& host_;
  std::shared_ptr<console::Sink> sink_;
  std::shared_ptr<console::ProgressLine> progress_;
  // When --run-for ends the run, counted from the server's construction.
  std::optional<std::chrono::steady_clock::time_point> end_of_run_;
  Pieces pieces_;
  bool stopping_ = false;
  int status_ = 0;
  std::string stop_cause_;
};

}  // namespace devserver::app
