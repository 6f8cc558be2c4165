/*
 * Makes the entries for plugin commands and turns a list of entries into the wrapped lines of
 * `help`; the caller gathers the list and prints the result.
 */
#include "devserver/console/command_help.h"

#include "devserver/text/words.h"
#include "devserver/text/wrapped_text.h"

#include <algorithm>
#include <cctype>

namespace devserver::console {

CommandHelp PluginCommandHelp(const std::string& id) {
  if (id == "day.set") {
    return {"day.set N",
            "the plugin's: set the game's day number to N at once (e.g. day.set 42); a policy "
            "that is on writes over it at its next action"};
  }
  return {id, "the plugin's"};
}

}  // namespace devserver::console

namespace devserver::console {
namespace {

// The widest usage but rcon's long one lines up in this column.
constexpr std::size_t kUsageColumn = 16;

// The four-iterator form of std::equal compares lengths too, so "day" does not match "day.set".
bool SameWord(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::vector<std::string> HelpLines(const std::vector<CommandHelp>& commands,
                                   std::string_view topic) {
  std::vector<std::string> lines;
  for (const CommandHelp& command : commands) {
    std::size_t from = 0;
    // The name is the first word of the usage, so DAY.SET finds "day.set N". A topic that matches
    // nothing leaves the result empty, which ConsoleCommands::Help takes as an unknown command.
    if (!topic.empty() && !SameWord(text::WordAt(command.usage, from), topic)) continue;
    for (std::string& line : text::Wrapped(command.usage, command.words, kUsageColumn)) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

}  // namespace devserver::console
