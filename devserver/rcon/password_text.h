#pragma once

#include <string>
#include <string_view>

namespace devserver::rcon {

// The password that the bytes of a password file hold, as its author meant them: a UTF-8
// byte-order mark left out, UTF-16 with its byte-order mark (as editors on Windows save it)
// turned into UTF-8, which is what clients send, and one line end at the end (LF, CRLF)
// left out. What cannot be read for sure is an error naming why (std::runtime_error, its
// text beginning with `source`): NUL bytes without a UTF-16 mark, UTF-16 that is cut or has
// a lone surrogate, bytes that are not UTF-8, a line break inside the password, nothing at
// all. Never another password than the one written.
std::string PasswordFromFileBytes(std::string_view bytes, const std::string& source);

}  // namespace devserver::rcon
