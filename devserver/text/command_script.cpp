/*
 * Turns a stream of timed command lines into a list of commands, kept in the order of the lines
 * and not sorted by time. Each line that is neither blank nor starts with # is split by ReadTime
 * into an instant and the command after it. The first line that fails a check ends the whole read
 * with an exception naming its number, so a caller gets every command or none.
 */
#include "devserver/text/command_script.h"

#include "devserver/text/local_time_text.h"
#include "devserver/text/words.h"
#include "standin/text.h"

#include <fmt/format.h>

#include <optional>
#include <stdexcept>
#include <string_view>

namespace devserver::text {
namespace {

struct Stamped {
  std::int64_t ticks;
  std::size_t rest;  // where the command starts
};

// The time in one word (2026-12-24T18:00) or in two (2026-12-24 18:00).
std::optional<Stamped> ReadTime(std::string_view text) {
  std::size_t after_one = 0;
  const std::string_view one = WordAt(text, after_one);
  // One word is tried first: a date alone does not parse, so "2026-12-24 18:00" falls through to
  // two words, while whatever follows "2026-12-24T18:00" stays in the command.
  if (const auto ticks = ParseLocalTime(one)) return Stamped{*ticks, after_one};
  std::size_t after_two = after_one;
  const std::string_view two = WordAt(text, after_two);
  if (two.empty()) return std::nullopt;
  if (const auto ticks = ParseLocalTime(std::string(one) + " " + std::string(two))) {
    return Stamped{*ticks, after_two};
  }
  return std::nullopt;
}

[[noreturn]] void Refuse(int line, const std::string& why) {
  throw std::runtime_error(fmt::format("line {}: {}", line, why));
}

}  // namespace

std::vector<ScriptedCommand> ReadCommandScript(std::istream& in, std::int64_t first,
                                               std::int64_t last) {
  std::vector<ScriptedCommand> commands;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Counted before blank and # lines are skipped, so that the number is the line's place in the
    // input.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string text(Trimmed(line));
    if (text.empty() || text.front() == '#') continue;
    if (standin::ValidUtf8(text) != text) Refuse(number, "not UTF-8 text");
    // A time in an hour that occurs twice is read as the earlier instant unless it carries an
    // offset such as +01:00.
    const auto stamped = ReadTime(text);
    if (!stamped) {
      Refuse(number, "does not begin with a local date and time such as 2026-12-24T18:00:00");
    }
    std::string command(Trimmed(std::string_view(text).substr(stamped->rest)));
    if (command.empty()) Refuse(number, "no command after the time");
    // Both ends of the span are allowed.
    if (stamped->ticks < first || stamped->ticks > last) {
      Refuse(number, fmt::format("{} is outside the simulated span, {} to {}",
                                 FormatLocalTime(stamped->ticks), FormatLocalTime(first),
                                 FormatLocalTime(last)));
    }
    commands.push_back({number, stamped->ticks, std::move(command)});
  }
  // getline ends the loop alike at the end of the input and on a read error; without this a script
  // cut short would pass as whole.
  if (in.bad()) throw std::runtime_error(fmt::format("read failed after line {}", number));
  return commands;
}

}  // namespace devserver::text
