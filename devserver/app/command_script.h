#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace devserver::app {

// One line of a command script: a console command and the simulated local time to run it at.
struct ScriptedCommand {
  int line;            // in the file, from 1
  std::int64_t ticks;  // 100 ns ticks since 1970 UTC
  std::string command;
  std::string time_note;  // which of two instants the time took, for one that occurs twice
};

// What a script may hold: a file without end (/dev/zero) is refused, not read to its end.
inline constexpr std::size_t kMaxScriptLine = 64 * 1024;
inline constexpr std::size_t kMaxScriptBytes = 16 * 1024 * 1024;
// A command no longer than the console runs one typed (console/line_splitter.h): the same line
// must not run from a script and be refused at the prompt.
inline constexpr std::size_t kMaxScriptCommand = 4096;

// Lines "LOCAL-TIME COMMAND": the local time as --clock takes it, in the process's zone (TZ),
// such as 2026-12-24T18:00 or "2026-12-24 18:00:00", then the console command, as typed. Lines
// that are blank or whose first other character is '#' are skipped; a byte-order mark at the
// head of the file is skipped. No line may be longer than kMaxScriptLine, nor the file longer
// than kMaxScriptBytes, nor a command longer than kMaxScriptCommand. Every instant must lie
// within [first, last]. In the file's order.
// Throws std::runtime_error "line N: ..." at the first line that cannot be read.
std::vector<ScriptedCommand> ReadCommandScript(std::istream& in, std::int64_t first,
                                               std::int64_t last);

}  // namespace devserver::app
