#pragma once

#include "devserver/app/options.h"
#include "devserver/console/commands.h"
#include "devserver/console/console.h"
#include "devserver/console/sink.h"
#include "devserver/load/load_watch.h"
#include "devserver/loop/game_loop.h"
#include "devserver/loop/tick_source.h"
#include "devserver/loop/virtual_time_ticks.h"
#include "devserver/rcon/server.h"
#include "devserver/record/write_ledger.h"
#include "standin/host.h"

#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>
#include <asio/steady_timer.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace devserver::app {

// The development server: the stand-in host with the plugin loaded, the game loop, the
// console and RCON. The thread that calls Run is the game thread, the only one that calls
// into the host and the plugin.
//
// Errors take one of two forms in the server. A piece that cannot do its work throws (a
// std::runtime_error or std::system_error saying why), and the step of the start or the
// command that called it catches, logs and fails as a whole. What asio reports to a handler
// stays an std::error_code, handled in that handler.
class DevServer {
 public:
  explicit DevServer(ServerOptions options);
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;
  // The log's output is given what is queued, as at the end of Run.
  ~DevServer();

  // Until quit, end of input, a signal, --run-for or the end of --simulate; the process's exit
  // status.
  int Run();

 private:
  // The run itself: Run less --check and what a thread that cannot start leaves to undo.
  int Serve();
  std::string ConfigPath() const;
  std::unique_ptr<loop::TickSource> MakeTickSource(std::function<void()> on_end);
  bool ScheduleCommands();
  int Check();
  void WatchLoads();
  void SetUpHost();
  bool StartInputs();
  bool StartRcon();
  void StartStopTriggers();
  void RunConsoleLines(const std::vector<console::ConsoleLine>& lines);
  void EndOfInput();
  void OnSignal(int signal);
  // `cause` says what cut a simulation short, for its summary; empty for its planned end.
  void Stop(int status, std::string cause = {});
  void AddStopToSummary(std::vector<std::string>& summary) const;

  ServerOptions options_;
  standin::Host& host_;
  std::shared_ptr<console::ConsoleSink> sink_;
  // Before the game context, so that it outlives the connections that the game thread's
  // queue may still hold when the server stops.
  std::optional<rcon::RconServer> rcon_;
  asio::io_context game_;
  record::WriteLedger ledger_;
  loop::VirtualTimeTicks* virtual_ticks_ = nullptr;  // ticks_, in a simulation
  std::unique_ptr<loop::TickSource> ticks_;
  loop::GameLoop loop_;
  console::ConsoleCommands commands_;
  load::LoadWatch load_watch_;
  // When --run-for ends the run, counted from the start of Run.
  std::optional<std::chrono::steady_clock::time_point> end_of_run_;
  console::Console console_;
  asio::signal_set signals_;
  asio::steady_timer run_for_;
  bool stopping_ = false;
  int status_ = 0;
  std::string stop_cause_;
};

}  // namespace devserver::app
