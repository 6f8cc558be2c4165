#pragma once

#include "devserver/rcon/ban_table.h"
#include "devserver/rcon/log_limiter.h"

#include <chrono>

namespace devserver {

// What RCON allows, with its defaults: the one place they are written; the options and their
// help take them from here.
struct RconLimits {
  int max_clients = 16;
  int max_per_address = 4;
  // A connection that has not authenticated by then is closed.
  std::chrono::steady_clock::duration auth_timeout = std::chrono::seconds(10);
  RconBanTable::Policy bans;
  RconLogLimiter::Policy log;
};

}  // namespace devserver
