#pragma once

#include "devserver/rcon/ban_table.h"
#include "devserver/rcon/guess_budget.h"
#include "devserver/rcon/log_limiter.h"

#include <chrono>
#include <cstddef>

namespace devserver::rcon {

// What RCON allows, with its defaults: the one place they are written; the options and their
// help take them from here.
struct Limits {
  int max_clients = 16;
  int max_per_address = 4;  // connections of an address not yet authenticated: its share
  // A connection that has not authenticated by then is closed.
  std::chrono::steady_clock::duration auth_timeout = std::chrono::seconds(10);
  // When every slot is authenticated, the session idle longest gives way to a newcomer once it
  // has been idle this long.
  std::chrono::steady_clock::duration idle_give_way = std::chrono::seconds(60);
  std::size_t trusted_addresses = 64;
  // Where they are kept between runs (trusted_file.h); empty: in memory alone.
  std::string state_dir;
  std::size_t give_way_bits = std::size_t{1} << 20;  // 128 KiB a generation
  BanTable::Policy bans;
  GuessBudget::Policy guesses;
  LogLimiter::Policy log;
  // The commands of authenticated sessions, on a budget of their own.
  LogLimiter::Policy commands_log = {.left_out = "commands of authenticated sessions"};
};

}  // namespace devserver::rcon
