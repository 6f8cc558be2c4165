#pragma once

#include <string>
#include <string_view>

namespace devserver {

// `bytes` as well-formed UTF-8: each maximal piece that cannot begin or continue a character
// (a stray continuation byte, a sequence cut short, an overlong form, a surrogate, a code
// point past U+10FFFF) becomes one U+FFFD, as the Unicode standard recommends, so that a log
// line is text whatever a client sent.
std::string ValidUtf8(std::string_view bytes);

}  // namespace devserver
