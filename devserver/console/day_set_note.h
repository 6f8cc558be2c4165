#pragma once

#include "standin/host.h"

#include <optional>
#include <string>
#include <string_view>

namespace devserver::console {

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
