#include "devserver/console/commands.h"

#include "devserver/console/rcon_command.h"
#include "devserver/console/status_report.h"
#include "devserver/text/log_text.h"
#include "standin/host/text.h"

#include <fmt/format.h>

#include <array>
#include <exception>

namespace devserver {

const std::array<ConsoleCommands::BuiltIn, 5> ConsoleCommands::kBuiltIns = {{
    {u"help", "this list", &ConsoleCommands::Help},
    {u"status", "day number, local time, the plugin's registrations, live game allocations",
     &ConsoleCommands::Status},
    {u"reload", "unload the plugin and load it again (reads config.json anew)",
     &ConsoleCommands::Reload},
    {u"rcon",
     "RCON sessions and the addresses turned away; rcon kick ID|ADDRESS:PORT|ADDRESS, rcon unban "
     "ADDRESS",
     &ConsoleCommands::Rcon},
    {u"quit", "unload the plugin and stop the server", &ConsoleCommands::Quit},
}};

ConsoleCommands::ConsoleCommands(standin::Host& host, std::string plugin_path, double speed,
                                 std::function<void()> quit)
    : host_(host), plugin_path_(std::move(plugin_path)), speed_(speed), quit_(std::move(quit)) {}

void ConsoleCommands::Run(std::string_view line) {
  const std::u16string text = standin::FromUtf8(line);
  const std::u16string_view word = standin::FirstWord(text);
  if (word.empty()) return;
  const auto after = static_cast<std::size_t>(word.data() - text.data()) + word.size();
  if (RunBuiltIn(word, standin::ToUtf8(std::u16string_view(text).substr(after)))) return;
  try {
    if (!host_.RunConsole(text)) Unknown(word);
  } catch (const std::exception& error) {
    host_.Log().error("console command \"{}\" raised: {}", Printable(line), error.what());
  }
}

bool ConsoleCommands::RunBuiltIn(std::u16string_view word, std::string_view arguments) {
  for (const BuiltIn& command : kBuiltIns) {
    if (!standin::EqualsIgnoringAsciiCase(word, command.name)) continue;
    (this->*command.run)(arguments);
    return true;
  }
  return false;
}

void ConsoleCommands::Help(std::string_view /*arguments*/) {
  for (const BuiltIn& command : kBuiltIns) {
    host_.Log().info("{:<8} {}", standin::ToUtf8(command.name), command.summary);
  }
  for (const std::string& id : host_.Registry().Held(standin::Channel::kConsole)) {
    host_.Log().info("{:<8} (the plugin's)", id);
  }
}

void ConsoleCommands::Status(std::string_view /*arguments*/) {
  for (const std::string& line : StatusReport(host_, speed_)) host_.Log().info("{}", line);
}

void ConsoleCommands::Reload(std::string_view /*arguments*/) {
  host_.UnloadPlugin();
  const auto load = [this] { return host_.LoadPlugin(plugin_path_); };
  if (load_watch_ != nullptr) {
    load_watch_->Watch(load);
  } else {
    load();
  }
}

void ConsoleCommands::Rcon(std::string_view arguments) {
  RunRconConsoleCommand(arguments, rcon_, host_.Log());
}

void ConsoleCommands::Quit(std::string_view /*arguments*/) { quit_(); }

void ConsoleCommands::Unknown(std::u16string_view word) {
  host_.Log().warn("unknown command \"{}\"; commands: {}", Printable(standin::ToUtf8(word), 64),
                   CommandList());
}

std::string ConsoleCommands::CommandList() {
  std::string list;
  for (const BuiltIn& command : kBuiltIns) {
    list += (list.empty() ? "" : ", ") + standin::ToUtf8(command.name);
  }
  for (const std::string& id : host_.Registry().Held(standin::Channel::kConsole)) {
    list += ", " + id;
  }
  return list;
}

}  // namespace devserver
