/*
 * Runs one console line: its first word is tried against the built-in commands, then the whole
 * line goes to the host for the plugin's commands, and a word that neither takes is logged with
 * the names of both. Built-ins come first, so they win over a plugin command of the same name. The
 * plugin's names are read from the registry at each use, so the lists follow a reload.
 */
#include "devserver/server/console_commands.h"

#include "devserver/host/text.h"
#include "devserver/server/log_text.h"
#include "devserver/server/status_report.h"

#include <fmt/format.h>

#include <array>
#include <exception>

namespace devserver {
namespace {

struct BuiltIn {
  std::u16string_view name;
  const char* summary;
};

// The table feeds only the help and the list of names. RunBuiltIn compares names by itself, so a
// new command needs an entry here and a branch there.
constexpr std::array<BuiltIn, 4> kBuiltIns = {{
    {u"help", "this list"},
    {u"status", "day number, local time, the plugin's registrations, live game allocations"},
    {u"reload", "unload the plugin and load it again (reads config.json anew)"},
    {u"quit", "unload the plugin and stop the server"},
}};

}  // namespace

ConsoleCommands::ConsoleCommands(standin::Host& host, std::string plugin_path, double speed,
                                 std::function<void()> quit)
    : host_(host), plugin_path_(std::move(plugin_path)), speed_(speed), quit_(std::move(quit)) {}

void ConsoleCommands::Run(std::string_view line) {
  const std::u16string text = standin::FromUtf8(line);
  const std::u16string_view word = standin::FirstWord(text);
  // Built-ins run outside the `try`, so what a reload or quit throws goes on to the caller; only a
  // plugin command's exception is logged here and ends there.
  if (word.empty() || RunBuiltIn(word)) return;
  try {
    // The host gets the full text, not just the word, so that a command's arguments reach it.
    if (!host_.RunConsole(text)) Unknown(word);
  } catch (const std::exception& error) {
    host_.Log().error("console command \"{}\" raised: {}", Printable(line), error.what());
  }
}

bool ConsoleCommands::RunBuiltIn(std::u16string_view word) {
  const auto is = [word](std::u16string_view name) {
    return standin::EqualsIgnoringAsciiCase(word, name);
  };
  if (is(u"help")) {
    Help();
  } else if (is(u"status")) {
    Status();
  } else if (is(u"reload")) {
    Reload();
  } else if (is(u"quit")) {
    quit_();
  } else {
    return false;
  }
  return true;
}

void ConsoleCommands::Help() {
  for (const BuiltIn& command : kBuiltIns) {
    host_.Log().info("{:<8} {}", standin::ToUtf8(command.name), command.summary);
  }
  for (const std::string& id : host_.Registry().Held(standin::Channel::kConsole)) {
    host_.Log().info("{:<8} (the plugin's)", id);
  }
}

void ConsoleCommands::Status() {
  for (const std::string& line : StatusReport(host_, speed_)) host_.Log().info("{}", line);
}

void ConsoleCommands::Reload() {
  host_.UnloadPlugin();
  const auto load = [this] { return host_.LoadPlugin(plugin_path_); };
  // The watch is optional and wraps the load alone; the unloading before it is done either way.
  if (load_watch_ != nullptr) {
    load_watch_->Watch(load);
  } else {
    load();
  }
}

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
    // The table of built-ins is never empty, so a comma can go before the first id too.
    list += ", " + id;
  }
  return list;
}

}  // namespace devserver
