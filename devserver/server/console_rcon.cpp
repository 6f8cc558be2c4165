/*
 * Turns the rest of an `rcon` console line into one call on the RconControl: no words asks for a
 * report, `kick` or `unban` with exactly one argument acts on it, and other input gets a usage
 * warning. A null control is answered before the words are looked at.
 */
#include "devserver/server/console_rcon.h"

#include "devserver/server/log_text.h"

#include <string>
#include <vector>

namespace devserver {
namespace {

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (true) {
    start = text.find_first_not_of(" \t", start);
    if (start == std::string_view::npos) return words;
    // After the last word the search gives npos, which is cut down to the text's size; the next
    // round then starts at the end, finds nothing and returns.
    const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
    words.emplace_back(text.substr(start, end - start));
    start = end;
  }
}

bool IsWord(const std::string& word, std::string_view expected) {
  if (word.size() != expected.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    // Only ASCII letters are folded, whatever the locale, so `expected` has to be in lower case:
    // "KICK" matches "kick".
    const char lower =
        (word[i] >= 'A' && word[i] <= 'Z') ? static_cast<char>(word[i] + 32) : word[i];
    if (lower != expected[i]) return false;
  }
  return true;
}

}  // namespace

void RunRconConsoleCommand(std::string_view arguments, RconControl* rcon, spdlog::logger& log) {
  const std::vector<std::string> words = Words(arguments);
  if (rcon == nullptr) {
    log.warn("RCON is off");
  } else if (words.empty()) {
    rcon->Report();
  } else if (words.size() == 2 && IsWord(words[0], "kick")) {
    rcon->Kick(words[1]);
  } else if (words.size() == 2 && IsWord(words[0], "unban")) {
    rcon->Unban(words[1]);
  } else {
    log.warn("rcon \"{}\": use rcon, rcon kick ID|ADDRESS or rcon unban ADDRESS",
             Printable(arguments, 64));
  }
}

}  // namespace devserver
