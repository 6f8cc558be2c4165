/*
 * Foretells how a day.set text will be read and words a note when the outcome may surprise.
 * DaySetNoteFor lets through only a text whose first word is day.set on a channel that holds that
 * command; NoteOnDaySet then splits it and judges the second piece. That piece is read twice:
 * _wtoi gives the value to show, a strict parse decides whether it is plain.
 */
#include "devserver/console/day_set_note.h"

#include "devserver/text/log_text.h"
#include "platform/crt.h"
#include "standin/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

namespace devserver::console {
namespace {

// The plugin's split: runs of characters other than U+0020, nothing else separating them.
std::vector<std::u16string_view> Pieces(std::u16string_view text) {
  std::vector<std::u16string_view> pieces;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t space = std::min(text.find(u' ', from), text.size());
    if (space > from) pieces.push_back(text.substr(from, space - from));
    // Steps over the space, so a run of spaces yields no empty pieces. Without a further space,
    // `from` becomes size + 1 and the loop ends.
    from = space + 1;
  }
  return pieces;
}

int AsThePluginReadsIt(std::u16string_view piece) {
  // A view has no terminator, which _wtoi needs to know where to stop; the copy supplies one.
  const std::u16string terminated(piece);
#if defined(_WIN32)
  return _wtoi(reinterpret_cast<const wchar_t*>(terminated.c_str()));
#else
  return _wtoi(terminated.c_str());
#endif
}

// A sign, digits within 32 bits, and at most the line's end after them.
bool PlainNumber(std::u16string_view piece) {
  while (!piece.empty() && (piece.back() == u'\r' || piece.back() == u'\n')) {
    piece.remove_suffix(1);
  }
  const std::string ascii = standin::ToUtf8(piece);
  // std::from_chars takes a minus but no plus, so a plus is skipped here. "+-5" would then pass as
  // -5, hence the check below.
  const char* first = ascii.data() + (ascii.starts_with('+') ? 1 : 0);
  const char* last = ascii.data() + ascii.size();
  if (ascii.starts_with("+-")) return false;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // "12abc" stops short of the end, 2147483648 is out of range and an empty piece has no digits:
  // none of them is plain.
  return error == std::errc() && end == last;
}

}  // namespace

std::optional<DaySetNote> NoteOnDaySet(std::u16string_view text) {
  const std::vector<std::u16string_view> pieces = Pieces(text);
  if (pieces.size() < 2) {
    return DaySetNote{
        "day.set without a number after a space: the plugin writes nothing "
        "(day.set N sets day N)",
        false};
  }
  // Shown only in a note: a plain day.set N, the usual case, needs no text of its own.
  const auto shown = [&pieces] { return text::Printable(standin::ToUtf8(pieces[1]), 32); };
  const int value = AsThePluginReadsIt(pieces[1]);
  if (!PlainNumber(pieces[1])) {
    return DaySetNote{fmt::format("day.set {}: the plugin reads this as {}", shown(), value),
                      false};
  }
  if (pieces.size() > 2) {
    return DaySetNote{
        fmt::format("day.set {} ...: the plugin reads {} and ignores the rest", shown(), value),
        true};
  }
  return std::nullopt;
}

std::optional<DaySetNote> DaySetNoteFor(standin::Host& host, standin::Channel channel,
                                        std::u16string_view text) {
  if (!standin::EqualsIgnoringAsciiCase(standin::FirstWord(text), u"day.set")) return std::nullopt;
  const std::vector<std::string> held = host.Registry().Held(channel);
  if (std::find(held.begin(), held.end(), "day.set") == held.end()) return std::nullopt;
  return NoteOnDaySet(text);
}

}  // namespace devserver::console
