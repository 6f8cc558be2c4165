/*
 * Builds the message for a day.set text whose effect may surprise whoever typed it. DaySetNoteFor
 * lets through only texts that name the command on a channel holding it, NoteOnDaySet has
 * ReadAsThePluginDoes split and convert the text, and PlainNumber decides whether the result is
 * what the text shows. An empty result means there is nothing to tell.
 */
#include "devserver/console/day_set_note.h"

#include "devserver/text/log_text.h"
#include "host/fstring.h"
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

// A sign, digits within 32 bits, and at most the line's end after them.
bool PlainNumber(std::u16string_view piece) {
  while (!piece.empty() && (piece.back() == u'\r' || piece.back() == u'\n')) {
    piece.remove_suffix(1);
  }
  const std::string ascii = standin::ToUtf8(piece);
  // std::from_chars refuses a plus sign, so one is skipped here; the test for "+-" keeps "+-5"
  // from then passing as -5.
  const char* first = ascii.data() + (ascii.starts_with('+') ? 1 : 0);
  const char* last = ascii.data() + ascii.size();
  if (ascii.starts_with("+-")) return false;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // "41x" stops short of last and 2147483648 is out of range, so neither is plain; an empty piece
  // fails as well.
  return error == std::errc() && end == last;
}

}  // namespace

DaySetReading ReadAsThePluginDoes(std::u16string_view text) {
  const FString line = standin::MakeFString(text);
  TArray<FString> pieces;
  line.ParseIntoArray(pieces);
  DaySetReading reading{pieces.Num(), {}, std::nullopt};
  if (pieces.Num() < 2) return reading;
  reading.number = std::u16string(standin::TextOf(pieces[1]));
  reading.day = _wtoi(*pieces[1]);
  return reading;
}

std::optional<DaySetNote> NoteOnDaySet(std::u16string_view text) {
  const DaySetReading reading = ReadAsThePluginDoes(text);
  if (!reading.day) {
    return DaySetNote{
        "day.set without a number after a space: the plugin writes nothing "
        "(day.set N sets day N)",
        false};
  }
  // Shown only in a note: a plain day.set N, the usual case, needs no text of its own.
  const auto shown = [&reading] { return text::Printable(standin::ToUtf8(reading.number), 32); };
  const std::int32_t value = *reading.day;
  // Tested before the count of pieces: "day.set 5x 7" is told that 5x is read as 5, while "day.set
  // 5 7" passes here and gets the note about the ignored rest.
  if (!PlainNumber(reading.number)) {
    return DaySetNote{fmt::format("day.set {}: the plugin reads this as {}", shown(), value),
                      false};
  }
  if (reading.pieces > 2) {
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
