/*
 * Escapes text for XML one byte at a time, after ValidUtf8 has gone over the whole input.
 */
#include "devserver/text/xml_text.h"

#include "standin/text.h"

namespace devserver::text {

std::string XmlText(std::string_view text) {
  std::string out;
  for (const char c : standin::ValidUtf8(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // The cast keeps the bytes of multi-byte characters, negative where char is signed, from
        // passing for control characters below 0x20.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          out += "\xEF\xBF\xBD";
        } else {
          out += c;
        }
    }
  }
  return out;
}

}  // namespace devserver::text
