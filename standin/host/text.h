#pragma once

#include "host/fstring.h"

#include <string>
#include <string_view>

namespace standin {

// The host's own conversions between its UTF-8 text and the engine's UTF-16.
std::u16string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);
std::u16string_view TextOf(const FString& text);
FString MakeFString(std::u16string_view text);

// The first run of characters that are neither spaces nor control characters.
std::u16string_view FirstWord(std::u16string_view line);
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);

}  // namespace standin
