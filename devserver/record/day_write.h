#pragma once

#include <cstdint>
#include <string>

namespace devserver::record {

// One write of the game state's day number: when on the process's clock (wall-clock ticks),
// by whom (a timer id, "console", "rcon" or the game's own counter) and what.
struct DayWrite {
  std::int64_t ticks;
  std::string writer;
  std::int32_t day;
};

// The writer of the game's own day counter, and those of the day.set commands.
inline constexpr const char* kGameWriter = "game";
inline constexpr const char* kConsoleWriter = "console";
inline constexpr const char* kRconWriter = "rcon";

}  // namespace devserver::record
