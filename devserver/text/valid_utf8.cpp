#include "devserver/text/valid_utf8.h"

namespace devserver {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct Lead {
  int continuations;  // -1: the byte cannot start a character
  unsigned char second_low;
  unsigned char second_high;
};

// The second byte's range depends on the first: it is what rules out overlong forms,
// surrogates and code points past U+10FFFF.
Lead LeadOf(unsigned char byte) {
  if (byte < 0x80) return {0, 0, 0};
  if (byte >= 0xC2 && byte <= 0xDF) return {1, 0x80, 0xBF};
  if (byte == 0xE0) return {2, 0xA0, 0xBF};
  if (byte == 0xED) return {2, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {2, 0x80, 0xBF};
  if (byte == 0xF0) return {3, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {3, 0x80, 0xBF};
  if (byte == 0xF4) return {3, 0x80, 0x8F};
  return {-1, 0, 0};
}

// How many bytes from `at` make a whole character; 0 with `taken` set to the length of the
// maximal piece that has to be replaced.
std::size_t Character(std::string_view bytes, std::size_t at, std::size_t& taken) {
  const Lead lead = LeadOf(static_cast<unsigned char>(bytes[at]));
  taken = 1;
  if (lead.continuations < 0) return 0;
  for (int k = 1; k <= lead.continuations; ++k) {
    if (at + k >= bytes.size()) return 0;
    const auto next = static_cast<unsigned char>(bytes[at + k]);
    const bool fits =
        k == 1 ? next >= lead.second_low && next <= lead.second_high : next >= 0x80 && next <= 0xBF;
    if (!fits) return 0;
    taken = static_cast<std::size_t>(k) + 1;
  }
  return taken;
}

}  // namespace

std::string ValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t taken = 0;
    if (Character(bytes, at, taken) > 0) {
      out.append(bytes.substr(at, taken));
    } else {
      out.append(kReplacement);
    }
    at += taken;
  }
  return out;
}

}  // namespace devserver
