#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace devserver {

struct ServerOptions {
  std::string server_dir;
  std::string plugin;
  int tick_ms = 1000;
  double day_seconds = 120;
  std::optional<std::int64_t> clock_ticks;  // the simulated clock's start; none: now
  double speed = 1;
  std::int32_t start_day = 1;
  std::optional<double> run_for_seconds;
  std::optional<std::int64_t> simulate_ticks;  // virtual time to run through, in 100 ns ticks
  std::string simulate_text;                   // as given, e.g. "14d"
  std::string timeline_file;
  std::string rcon_bind = "127.0.0.1";
  std::uint16_t rcon_port = 27020;
  std::string rcon_password_file;
  int rcon_max_clients = 16;
  int rcon_max_per_address = 4;
  double rcon_auth_timeout_seconds = 10;
  double rcon_idle_give_way_seconds = 60;
};

// Whether the clock the plugin reads is moved from the wall clock: to a start, at a speed, or
// stepped in virtual time.
bool ClockIsSimulated(const ServerOptions& options);

// The options, or the exit status when the program is not to run (after --help, or after a
// bad option, whose message and the usage have gone to the standard streams).
std::variant<ServerOptions, int> ParseOptions(int argc, const char* const* argv,
                                              const std::string& default_server_dir,
                                              const std::string& default_plugin);

}  // namespace devserver
