/*
 * Carries out one console line: the first word is looked up among the built-in commands, and a
 * line none of them takes goes whole to the commands the plugin registered. The answers of help
 * and status pass through Say, which a caller can redirect, while refusals and errors go to the
 * host's log. The clock and reload commands make their checks before they change anything, so a
 * refused one leaves the clock or the running plugin as it was.
 */
#include "devserver/console/commands.h"

#include "devserver/console/command_help.h"
#include "devserver/console/day_set_note.h"
#include "devserver/console/rcon_command.h"
#include "devserver/console/status_report.h"
#include "devserver/load/plugin_load.h"
#include "devserver/text/duration_text.h"
#include "devserver/text/local_time_text.h"
#include "devserver/text/log_text.h"
#include "devserver/text/words.h"
#include "platform/wall_clock.h"
#include "standin/clock_source.h"
#include "standin/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>

namespace devserver::console {

// The order here is the order in help and in the list of commands. The size is part of the type,
// so a new row needs it raised here and in the header.
const std::array<Commands::BuiltIn, 6> Commands::kBuiltIns = {{
    {u"help", "help [COMMAND]", "these commands, or what COMMAND does", &Commands::Help},
    {u"status", "status",
     "the day number, the local time, the policies that are on and when each acts next, the "
     "plugin's commands",
     &Commands::Status},
    {u"clock", "clock TIME",
     "set the plugin's clock to a local date and time, as --clock takes it (e.g. clock "
     "2026-12-20T23:59:30); it runs on at the same speed",
     &Commands::Clock},
    {u"reload", "reload", "unload the plugin and load it again (reads config.json anew)",
     &Commands::Reload},
    {u"rcon", "rcon",
     "RCON sessions and the addresses turned away; rcon kick ID|ADDRESS:PORT|ADDRESS closes "
     "sessions, rcon unban ADDRESS lets an address in again",
     &Commands::Rcon},
    {u"quit", "quit", "unload the plugin and stop the server", &Commands::Quit},
}};

// Strings and callbacks are moved in, but the host, the voice and the load watch are kept as
// references and the RCON control as a plain pointer: their owner has to keep them alive as long
// as this object.
Commands::Commands(CommandTargets targets)
    : host_(targets.host),
      plugin_path_(std::move(targets.plugin_path)),
      config_path_(std::move(targets.config_path)),
      speed_(targets.speed),
      quit_(std::move(targets.quit)),
      voice_(targets.voice),
      answer_(std::move(targets.answer)),
      clock_set_(std::move(targets.clock_set)),
      load_watch_(targets.load_watch),
      rcon_(targets.rcon) {}

void Commands::Run(std::string_view line) {
  const std::u16string text = standin::FromUtf8(line);
  const std::u16string_view word = standin::FirstWord(text);
  if (word.empty()) return;
  // The word is a view into the converted line, so the difference of the two pointers is its
  // offset. For "  clock X" that is 2, plus 5 for the word, and the arguments start at 7 with
  // their leading blank, which Clock trims.
  const auto after = static_cast<std::size_t>(word.data() - text.data()) + word.size();
  if (RunBuiltIn(word, standin::ToUtf8(std::u16string_view(text).substr(after)))) return;
  // Looked up and logged before the command runs, so the warning stands ahead of whatever the
  // command itself logs.
  if (const auto note = DaySetNoteFor(host_, standin::Channel::kConsole, text)) {
    host_.Log().warn("{}", note->text);
  }
  try {
    // The host gets the whole line, not the split arguments. False means that nobody took it,
    // which is when the word is reported as unknown.
    if (!host_.RunConsole(text)) Unknown(word);
  } catch (const std::exception& error) {
    host_.Log().error("console command \"{}\" raised: {}", text::Printable(line), error.what());
  }
}

bool Commands::RunBuiltIn(std::u16string_view word, std::string_view arguments) {
  for (const BuiltIn& command : kBuiltIns) {
    if (!standin::EqualsIgnoringAsciiCase(word, command.name)) continue;
    (this->*command.run)(arguments);
    // True means the word was a built-in's, not that the command succeeded: a refused clock must
    // not be passed on to the plugin.
    return true;
  }
  return false;
}

void Commands::Help(std::string_view arguments) {
  std::vector<CommandHelp> commands;
  for (const BuiltIn& command : kBuiltIns) commands.push_back({command.usage, command.summary});
  // Asked of the registry at each call, so help follows what is registered now, also after a
  // reload.
  for (const std::string& id : host_.Registry().Held(standin::Channel::kConsole)) {
    commands.push_back(PluginCommandHelp(id));
  }
  // The command is the first word: "help status extra" is help on status.
  std::size_t from = 0;
  const std::string_view topic = text::WordAt(arguments, from);
  const std::vector<std::string> lines = HelpLines(commands, topic);
  if (lines.empty()) {
    host_.Log().warn("help: no command \"{}\"; commands: {}", text::Printable(topic, 64),
                     CommandList());
    return;
  }
  Say(lines);
}

void Commands::Status(std::string_view /*arguments*/) {
  Say(StatusReport(host_, speed_, voice_));
  // Goes to the log even when the answer itself is sent elsewhere.
  host_.Log().debug("game allocator: {} live blocks", host_.Allocator().GetCounts().live_blocks);
}

void Commands::Say(const std::vector<std::string>& lines) {
  if (answer_) {
    answer_(lines);
    return;
  }
  // The line is an argument and not the format string, so braces in it are printed as they are.
  for (const std::string& line : lines) host_.Log().info("{}", line);
}

void Commands::Clock(std::string_view arguments) {
  const std::string_view text = text::Trimmed(arguments);
  // The plugin would go on reading the machine's clock, whatever the server's said.
  if (const std::string& unfollowed = host_.PluginClockUnfollowed(); !unfollowed.empty()) {
    host_.Log().error("clock: the plugin's clock cannot follow the server's: {}", unfollowed);
    return;
  }
  const text::LocalTimeReading reading = text::ReadLocalTime(text);
  const std::optional<std::int64_t> ticks = reading.ticks;
  // The test below goes by the opening words of the reader's problem text, so that wording and
  // this test have to change together. Any other problem is passed on in the reader's own words.
  if (!ticks) {
    // A time the zone skips, or an offset it does not have then, is told as such.
    if (!reading.problem.starts_with("not a local")) {
      host_.Log().warn("clock: {}", reading.problem);
      return;
    }
    host_.Log().warn("clock: \"{}\" is not a local date and time such as 2026-12-20T23:59:30",
                     text::Printable(text, 64));
    return;
  }
  if (!reading.note.empty()) host_.Log().info("clock: {}", reading.note);
  // Read once, before the clock moves: the direction, the callback and the distance all have to
  // start from the same instant.
  const std::int64_t before = platform::WallClockTicks();
  // Setting the time that already stands is not a step back, so virtual time accepts it and the
  // log says forward.
  const bool back = *ticks < before;
  // A simulation's summary, timeline and chart run in the order of its ticks.
  if (speed_ == 0 && back) {
    host_.Log().warn("clock: in virtual time the clock moves forward only; {} {} is behind it",
                     text::FormatLocalTime(*ticks), text::FormatUtcOffset(*ticks));
    return;
  }
  // The clock moves first and the callback hears of it next, so whatever follows the clock is
  // adjusted before the closing message is logged.
  platform::UseSimulatedClock(*ticks, speed_);
  if (clock_set_) clock_set_(before, *ticks);
  // Worked out in unsigned arithmetic: the two readings may lie far apart.
  const std::uint64_t apart =
      back ? static_cast<std::uint64_t>(before) - static_cast<std::uint64_t>(*ticks)
           : static_cast<std::uint64_t>(*ticks) - static_cast<std::uint64_t>(before);
  // Capped before the cast, as a distance above the largest signed value would come out negative.
  // Ordinary ones pass unchanged: from -5 to 10 the unsigned subtraction wraps round to 15.
  const auto distance = static_cast<std::int64_t>(
      std::min<std::uint64_t>(apart, std::numeric_limits<std::int64_t>::max()));
  host_.Log().info("clock set to {} {}: moved {}{}", text::FormatLocalTime(*ticks),
                   text::FormatUtcOffset(*ticks), back ? "back " : "forward ",
                   text::FormatDuration(distance));
}

void Commands::Reload(std::string_view /*arguments*/) {
  // A library that cannot be loaded is refused while the plugin that runs is still loaded, so
  // that a broken copy of a new build leaves the server as it was.
  if (const std::string refused = host_.PreparePlugin(plugin_path_); !refused.empty()) {
    host_.Log().error(
        "not reloaded: plugin {}: {}; {}", text::Printable(plugin_path_, 4096), refused,
        host_.PluginLoaded() ? "the plugin loaded before runs on" : "no plugin is loaded");
    return;
  }
  // From here on the old plugin is gone, so a load that fails now does not bring it back. The load
  // runs inside the watchdog's call, which is why it is handed over as a function.
  host_.UnloadPlugin();
  load_watch_.Watch([this] { return load::LoadPluginInto(host_, plugin_path_, config_path_); });
}

void Commands::Rcon(std::string_view arguments) {
  // The control may be null, while RCON is off, and is passed on as it is.
  RunRconConsoleCommand(arguments, rcon_, host_.Log());
}

void Commands::Quit(std::string_view /*arguments*/) { quit_(); }

void Commands::Unknown(std::u16string_view word) {
  host_.Log().warn("unknown command \"{}\"; commands: {}",
                   text::Printable(standin::ToUtf8(word), 64), CommandList());
}

std::string Commands::CommandList() {
  std::string list;
  for (const BuiltIn& command : kBuiltIns) {
    // Only the first name goes without a comma. The built-in table is not empty, so the plugin's
    // ids below can take theirs unconditionally.
    list += (list.empty() ? "" : ", ") + standin::ToUtf8(command.name);
  }
  for (const std::string& id : host_.Registry().Held(standin::Channel::kConsole)) {
    list += ", " + id;
  }
  return list;
}

}  // namespace devserver::console
