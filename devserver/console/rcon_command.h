#pragma once

#include "devserver/rcon/control.h"

#include <string_view>

#include <spdlog/logger.h>

namespace devserver::console {

// The console's `rcon` command: `rcon` alone for the report, `rcon kick ID|ADDRESS:PORT|ADDRESS`,
// `rcon unban ADDRESS`. `rcon` is none while RCON is off.
void RunRconConsoleCommand(std::string_view arguments, rcon::Control* rcon, spdlog::logger& log);

}  // namespace devserver::console
