#pragma once

#include "devserver/rcon/limits.h"
#include "devserver/record/output_file.h"

#include <cstdint>
#include <optional>
#include <string>

namespace devserver::app {

struct ServerOptions {
  std::string server_dir;
  std::string plugin;
  int tick_ms = 1000;
  double day_seconds = 120;
  std::optional<std::int64_t> clock_ticks;  // the simulated clock's start; none: now
  std::string clock_note;                   // which of two instants --clock took, if it had to
  double speed = 1;
  std::int32_t start_day = 1;
  std::optional<double> run_for_seconds;
  bool read_console = true;                    // false: --no-console, standard input is never read
  std::optional<std::int64_t> simulate_ticks;  // virtual time to run through, in wall-clock ticks
  std::string simulate_text;                   // as given, e.g. "14d"
  // resetdays' limit as the plugin reads it, learned before a simulation that draws a chart.
  std::optional<std::int32_t> reset_limit;
  std::string timeline_file;
  std::string commands_file;  // console commands at simulated times
  bool check = false;         // report on config.json and exit
  bool show_version = false;  // print the versions and exit
  bool strict = false;        // with --check: a warning fails it too
  std::string chart_file;
  bool quiet = false;    // of a simulation: warnings, errors and the summary only
  bool verbose = false;  // the host's engine-level lines too
  std::string rcon_bind = "127.0.0.1";
  std::uint16_t rcon_port = 27020;
  std::string rcon_password_file;
  rcon::Limits rcon_limits;
};

// Where the plugin reads its configuration, below the server directory.
std::string ConfigPathOf(const ServerOptions& options);

// The files the server's outputs must never replace: the plugin's configuration and library.
record::KeptFiles KeptFilesOf(const ServerOptions& options);

// Whether the clock the plugin reads is moved from the wall clock: to a start, at a speed, or
// stepped in virtual time.
bool ClockIsSimulated(const ServerOptions& options);

// The options; none after --help, whose text has gone to standard output. Throws Failure:
// kBadOption with the reason in one line for an option refused, kCannotWork when the help
// could not be written. With --version the options are as given, and not checked together.
std::optional<ServerOptions> ParseOptions(int argc, const char* const* argv,
                                          const std::string& default_server_dir,
                                          const std::string& default_plugin);

}  // namespace devserver::app
