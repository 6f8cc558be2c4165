#pragma once

#include "devserver/check/config_annotation.h"

#include <string>
#include <vector>

namespace devserver::check {

// What a syntax error the plugin's library reported most likely is, from the text around the
// place it names (`line`, and `column`: the last byte it read): a comma missing between two
// members (pointed at on the line before, where it belongs), one too many after the last, a
// comment, a literal in capitals (True, False, Null). Each hint a line of its own, starting
// "hint: ", followed by the line it points at with a mark; none when the text says nothing
// more. Only guesses at the cause: the verdict is the plugin's message.
std::vector<std::string> SyntaxHints(const std::string& message, const ConfigAnnotation& annotation,
                                     int line, int column);

// "save it as UTF-8", with what the file is instead (UTF-16, as a Windows editor's "Unicode"
// saves it, or another encoding); empty for a UTF-8 file.
std::string EncodingHint(const ConfigAnnotation& annotation);

}  // namespace devserver::check
