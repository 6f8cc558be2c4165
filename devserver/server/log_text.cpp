/*
 * Cuts first and masks afterwards, so a huge input costs no more than `limit` bytes of work.
 */
#include "devserver/server/log_text.h"

namespace devserver {

std::string Printable(std::string_view text, std::size_t limit) {
  const bool cut = text.size() > limit;
  std::string out(cut ? text.substr(0, limit) : text);
  for (char& c : out) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and become '?'.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  if (cut) out += "...";
  return out;
}

}  // namespace devserver
