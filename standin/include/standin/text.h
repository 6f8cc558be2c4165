#pragma once

#include "host/fstring.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

// One strict UTF-8 decoder for all the host's text, so that what the plugin is handed and what
// the log shows are the same characters. The character at `at`, with `taken` set to its
// length; none for each maximal piece that cannot begin or continue a character (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate, a code point past
// U+10FFFF), with `taken` set to that piece's length, as the Unicode standard recommends.
// Requires at < bytes.size().
std::optional<char32_t> DecodeUtf8(std::string_view bytes, std::size_t at, std::size_t& taken);

// `bytes` as well-formed UTF-8, each maximal bad piece replaced by one U+FFFD, so that a log
// line is text whatever a client sent.
std::string ValidUtf8(std::string_view bytes);

// The host's own conversions between its UTF-8 text and the engine's UTF-16; a bad piece
// becomes one U+FFFD, as in ValidUtf8.
std::u16string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);
std::u16string_view TextOf(const FString& text);
FString MakeFString(std::u16string_view text);

// The first run of characters that are neither spaces nor control characters.
std::u16string_view FirstWord(std::u16string_view line);
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);

}  // namespace standin
