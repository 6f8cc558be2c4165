/*
 * Answers one RCON body. Run matches the first word, ASCII case aside: `status` and `help` are
 * answered here, and anything else goes to rcon::RunRconBody with the bytes as they came, not the
 * UTF-16 copy made for matching. Help puts its two fixed entries and the registry's RCON commands
 * in one list, so a topic is looked up among both alike.
 */
#include "devserver/console/rcon_answers.h"

#include "devserver/console/command_help.h"
#include "devserver/console/day_set_note.h"
#include "devserver/console/status_report.h"
#include "devserver/rcon/server.h"
#include "devserver/text/log_text.h"
#include "devserver/text/words.h"
#include "standin/text.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <vector>

namespace devserver::console {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
  return fmt::format("{}", fmt::join(lines, "\n"));
}

}  // namespace

std::string RconAnswers::Run(std::string_view body) {
  const std::u16string text = standin::FromUtf8(body);
  const std::u16string_view word = standin::FirstWord(text);
  if (standin::EqualsIgnoringAsciiCase(word, u"status")) {
    return Joined(StatusReport(host_, speed_, voice_));
  }
  if (standin::EqualsIgnoringAsciiCase(word, u"help")) {
    // `word` must be a view into `text` for this subtraction to hold: "help status" gives 0 + 4 =
    // 4, leaving " status" as the arguments.
    const auto after = static_cast<std::size_t>(word.data() - text.data()) + word.size();
    const std::string arguments = standin::ToUtf8(std::u16string_view(text).substr(after));
    // The command is the first word: "help status extra" is help on status.
    std::size_t from = 0;
    return Help(text::WordAt(arguments, from));
  }
  // Worked out before the body runs, from the host as the command finds it.
  const auto note = DaySetNoteFor(host_, standin::Channel::kRcon, text);
  if (note) host_.Log().warn("rcon: {}", note->text);
  std::string answer = rcon::RunRconBody(host_, body);
  // The plugin's silence would leave the administrator at the far end guessing what it made
  // of a text that is not a plain number.
  if (answer.empty() && note && !note->number_read) answer = note->text;
  return answer;
}

std::string RconAnswers::Help(std::string_view topic) {
  std::vector<CommandHelp> commands = {
      {"status",
       "the day number, the local time, the policies that are on and when each acts "
       "next, the plugin's commands"},
      {"help [COMMAND]", "these commands, or what COMMAND does"},
  };
  for (const std::string& id : host_.Registry().Held(standin::Channel::kRcon)) {
    commands.push_back(PluginCommandHelp(id));
  }
  const std::vector<std::string> lines = HelpLines(commands, topic);
  // No lines means an unknown topic, echoed through Printable because the far end chose its text.
  if (lines.empty()) return "help: no command " + text::Printable(topic, 64);
  return Joined(lines);
}

}  // namespace devserver::console
