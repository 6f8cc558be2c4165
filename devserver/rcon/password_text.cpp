/*
 * Turns the raw bytes of a password file into one line of UTF-8, or throws an error that gives the
 * source and the reason without quoting the text. Decoded picks the encoding by the byte-order
 * mark; PasswordFromFileBytes trims and checks the line end only after that, so UTF-8 and UTF-16
 * files meet the same rules.
 */
#include "devserver/rcon/password_text.h"

#include "standin/text.h"

#include <stdexcept>

namespace devserver::rcon {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";

[[noreturn]] void Refuse(const std::string& source, const std::string& why) {
  throw std::runtime_error(source + " " + why);
}

std::string FromUtf16(std::string_view bytes, bool little, const std::string& source) {
  if (bytes.size() % 2 != 0) Refuse(source, "is UTF-16 cut short: an odd number of bytes");
  std::u16string units;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    // A plain char may be signed, and a byte such as 0xE9 would then spread its sign bits over the
    // whole unit.
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(little ? first | second << 8 : first << 8 | second));
  }
  // A high surrogate needs a low one right after it, and the pair is stepped over as a whole,
  // since its low half would be refused on the next pass. The position reported counts 16-bit
  // units from 1, so an earlier pair counts as two.
  for (std::size_t i = 0; i < units.size(); ++i) {
    const bool high = units[i] >= 0xD800 && units[i] < 0xDC00;
    const bool low = units[i] >= 0xDC00 && units[i] < 0xE000;
    const bool low_next = i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000;
    if (low || (high && !low_next)) {
      Refuse(source, "is not valid UTF-16: a lone surrogate at character " + std::to_string(i + 1));
    }
    if (high) ++i;
  }
  return standin::ToUtf8(units);
}

// Whether every byte is part of a UTF-8 character: a Latin-1 file's é is not what a client
// sends for it.
bool IsUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t taken = 0;
    if (!standin::DecodeUtf8(bytes, at, taken)) return false;
    at += taken;
  }
  return true;
}

std::string Decoded(std::string_view bytes, const std::string& source) {
  if (bytes.starts_with(kUtf16LittleMark)) return FromUtf16(bytes.substr(2), true, source);
  if (bytes.starts_with(kUtf16BigMark)) return FromUtf16(bytes.substr(2), false, source);
  if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
  // NUL is itself valid UTF-8, so the check below is not the one to rely on for it.
  if (bytes.find('\0') != std::string_view::npos) {
    Refuse(source, "holds NUL bytes (UTF-16 without a byte-order mark?): save it as UTF-8 text");
  }
  if (!IsUtf8(bytes)) Refuse(source, "is not UTF-8 text: save it as UTF-8");
  return std::string(bytes);
}

}  // namespace

std::string PasswordFromFileBytes(std::string_view bytes, const std::string& source) {
  std::string text = Decoded(bytes, source);
  // An editor's final line end is not part of the password.
  if (text.ends_with("\r\n")) {
    // CRLF is tested before LF, or "pw\r\n" would keep its \r and be refused below. One line end
    // goes at most: "pw\n\n" is refused too.
    text.resize(text.size() - 2);
  } else if (text.ends_with('\n')) {
    text.pop_back();
  }
  if (text.empty()) Refuse(source, "is empty");
  if (text.find_first_of("\r\n") != std::string::npos) {
    Refuse(source, "holds more than one line: the password is the file's one line");
  }
  return text;
}

}  // namespace devserver::rcon
