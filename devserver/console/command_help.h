#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace devserver::console {

// A command as `help` shows it: how it is typed and what it does.
struct CommandHelp {
  std::string usage;  // "day.set N"
  std::string words;
};

// The help of a command the plugin registered under `id`; the server knows the plugin's
// day.set, and says of another id only whose it is.
CommandHelp PluginCommandHelp(const std::string& id);

// The lines of `help` for `commands`, each within 80 columns; with a `topic`, only those of
// the command of that name (ASCII case-insensitively), none when there is no such command.
std::vector<std::string> HelpLines(const std::vector<CommandHelp>& commands,
                                   std::string_view topic);

}  // namespace devserver::console
