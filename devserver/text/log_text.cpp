#include "devserver/text/log_text.h"

#include "standin/text.h"

namespace devserver::text {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where to cut at most `limit` bytes without splitting a character that is whole.
std::size_t CutAt(std::string_view text, std::size_t limit) {
  std::size_t at = limit;
  for (int back = 0; back < 3 && at > 0 && IsContinuation(text[at]); ++back) --at;
  return IsContinuation(text[at]) ? limit : at;
}

}  // namespace

std::string Printable(std::string_view text, std::size_t limit) {
  const bool cut = text.size() > limit;
  std::string out = standin::ValidUtf8(cut ? text.substr(0, CutAt(text, limit)) : text);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  if (cut) out += "...";
  return out;
}

}  // namespace devserver::text
