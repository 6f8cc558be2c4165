/*
 * Splits the arguments of `rcon` into words and picks an action on rcon::Control by their count
 * and the first word; what fits no form gets the usage as a warning.
 */
#include "devserver/console/rcon_command.h"

#include "devserver/text/log_text.h"
#include "devserver/text/words.h"
#include "standin/text.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <string>
#include <vector>

namespace devserver::console {
namespace {

// As the console's own command words: ASCII case-insensitively.
bool IsWord(const std::string& word, std::u16string_view expected) {
  return standin::EqualsIgnoringAsciiCase(standin::FromUtf8(word), expected);
}

}  // namespace

void RunRconConsoleCommand(std::string_view arguments, rcon::Control* rcon, spdlog::logger& log) {
  const std::vector<std::string> words = text::Words(arguments);
  // Tested first, since the branches for the report, kick and unban dereference the pointer.
  if (rcon == nullptr) {
    log.warn("RCON is off");
  } else if (words.empty()) {
    rcon->Report();
  } else if (words.size() == 2 && IsWord(words[0], u"kick")) {
    rcon->Kick(words[1]);
  } else if (words.size() == 2 && IsWord(words[0], u"unban")) {
    rcon->Unban(words[1]);
  } else {
    log.warn("rcon {}: use rcon, rcon kick ID|ADDRESS:PORT|ADDRESS or rcon unban ADDRESS",
             text::Printable(fmt::format("{}", fmt::join(words, " ")), 64));
  }
}

}  // namespace devserver::console
