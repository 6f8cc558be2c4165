#include "devserver/app/command_script.h"

#include "devserver/text/local_time_text.h"
#include "devserver/text/words.h"
#include "standin/text.h"

#include <fmt/format.h>

#include <optional>
#include <stdexcept>
#include <string_view>

namespace devserver::app {
namespace {

using text::FormatLocalTime;
using text::LocalTimeProblem;
using text::ReadLocalTime;
using text::Trimmed;
using text::WordAt;

struct Stamped {
  std::int64_t ticks;
  std::size_t rest;  // where the command starts
  std::string note;
};

// The time in one word (2026-12-24T18:00) or in two (2026-12-24 18:00).
std::optional<Stamped> ReadTime(std::string_view text) {
  std::size_t after_one = 0;
  const std::string_view one = WordAt(text, after_one);
  if (auto reading = ReadLocalTime(one); reading.ticks) {
    return Stamped{*reading.ticks, after_one, std::move(reading.note)};
  }
  std::size_t after_two = after_one;
  const std::string_view two = WordAt(text, after_two);
  if (two.empty()) return std::nullopt;
  if (auto reading = ReadLocalTime(std::string(one) + " " + std::string(two)); reading.ticks) {
    return Stamped{*reading.ticks, after_two, std::move(reading.note)};
  }
  return std::nullopt;
}

// Why neither the first word nor the first two are a local time: a date past its month's end
// and a time the zone skips are told as such, anything else with what a time looks like.
std::string TimeProblem(std::string_view text) {
  std::size_t after_one = 0;
  const std::string one(WordAt(text, after_one));
  std::size_t after_two = after_one;
  const std::string two(WordAt(text, after_two));
  const std::string usage = "does not begin with a local date and time such as 2026-12-24T18:00:00";
  for (const std::string& time : {one, one + " " + two}) {
    const std::string problem = LocalTimeProblem(time);
    if (!problem.empty() && !problem.starts_with("not a local")) return problem;
  }
  return usage;
}

[[noreturn]] void Refuse(int line, const std::string& why) {
  throw std::runtime_error(fmt::format("line {}: {}", line, why));
}

// The next line, without its line break, read no further than `max` bytes: false at the end
// of the input. A longer line throws.
bool ReadLine(std::istream& in, std::string& line, int number) {
  line.clear();
  std::streambuf& buffer = *in.rdbuf();
  for (;;) {
    const int c = buffer.sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      return !line.empty();
    }
    if (c == '\n') return true;
    if (line.size() == kMaxScriptLine) {
      Refuse(number,
             fmt::format("longer than {} bytes: the file is read no further", kMaxScriptLine));
    }
    line.push_back(static_cast<char>(c));
  }
}

}  // namespace

std::vector<ScriptedCommand> ReadCommandScript(std::istream& in, std::int64_t first,
                                               std::int64_t last) {
  std::vector<ScriptedCommand> commands;
  int number = 0;
  std::size_t bytes = 0;
  for (std::string line; ReadLine(in, line, number + 1);) {
    ++number;
    bytes += line.size() + 1;
    if (bytes > kMaxScriptBytes) {
      Refuse(number, fmt::format("the file is longer than {} MiB: it is read no further",
                                 kMaxScriptBytes / (1024 * 1024)));
    }
    // As config.json may, the file may begin with UTF-8's byte-order mark.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string text(Trimmed(line));
    if (text.empty() || text.front() == '#') continue;
    if (standin::ValidUtf8(text) != text) Refuse(number, "not UTF-8 text");
    const auto stamped = ReadTime(text);
    if (!stamped) Refuse(number, TimeProblem(text));
    std::string command(Trimmed(std::string_view(text).substr(stamped->rest)));
    if (command.empty()) Refuse(number, "no command after the time");
    if (command.size() > kMaxScriptCommand) {
      Refuse(number, fmt::format("the command is longer than {} bytes, the console's bound",
                                 kMaxScriptCommand));
    }
    if (stamped->ticks < first || stamped->ticks > last) {
      Refuse(number, fmt::format("{} is outside the simulated span, {} to {}",
                                 FormatLocalTime(stamped->ticks), FormatLocalTime(first),
                                 FormatLocalTime(last)));
    }
    commands.push_back({number, stamped->ticks, std::move(command), stamped->note});
  }
  if (in.bad()) throw std::runtime_error(fmt::format("read failed after line {}", number));
  return commands;
}

}  // namespace devserver::app
