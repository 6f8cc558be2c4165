#pragma once

#include "standin/host.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devserver::console {

// What the plugin makes of a day.set text, read as the plugin reads it: the text as engine
// text, split into an engine array at U+0020 (FString::ParseIntoArray), and the second piece
// converted by the C runtime's _wtoi, the very functions the plugin calls, not a copy of them.
// The engine text's memory is the game's, so a host must be alive; on the game thread.
struct DaySetReading {
  std::int32_t pieces;              // the split's count
  std::u16string number;            // the second piece, empty when there is none
  std::optional<std::int32_t> day;  // what the plugin writes; none: it writes nothing
};
DaySetReading ReadAsThePluginDoes(std::u16string_view text);

// What the plugin will make of a day.set text (a console line or an RCON body), when that is
// not plainly the number it shows: nothing written for a text without a number, 0 for a word,
// the nearer limit for a number beyond 32 bits, the first number of several. The plugin reads
// its text silently; the server says this for it. None for a plain number.
struct DaySetNote {
  std::string text;
  bool number_read;  // the number was read as it stands, words after it ignored
};
std::optional<DaySetNote> NoteOnDaySet(std::u16string_view text);

// The note for `text` when the host would hand it to the plugin's day.set on `channel`.
std::optional<DaySetNote> DaySetNoteFor(standin::Host& host, standin::Channel channel,
                                        std::u16string_view text);

}  // namespace devserver::console
