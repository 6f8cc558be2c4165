/*
 * Converts text between UTF-8 and UTF-16 without ever failing on malformed input, and picks out
 * and compares command words. FromUtf8 and ValidUtf8 both step through their bytes by the count
 * DecodeUtf8 leaves in `taken`, so they agree on where a bad sequence ends and put one U+FFFD in
 * its place. ToUtf8 does the same for surrogates without a partner. The functions share no state.
 */
#include "standin/text.h"

#include <optional>

namespace standin {
namespace {

// Tab, CR, LF and NUL separate words too; U+00A0, being above the space, is part of a word.
bool IsSeparator(char16_t c) { return c <= u' '; }

char16_t AsciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

struct Lead {
  int continuations;  // -1: the byte cannot start a character
  unsigned char second_low;
  unsigned char second_high;
};

// The second byte's range depends on the first: it is what rules out overlong forms,
// surrogates and code points past U+10FFFF.
Lead LeadOf(unsigned char byte) {
  if (byte < 0x80) return {0, 0, 0};
  // 0xC0 and 0xC1 fall through to the last return: they could only begin overlong forms of codes
  // below 0x80.
  if (byte >= 0xC2 && byte <= 0xDF) return {1, 0x80, 0xBF};
  if (byte == 0xE0) return {2, 0xA0, 0xBF};
  // Must precede the wider range below, which includes 0xED: with 0xBF as the upper bound, ED A0
  // 80 would decode to the surrogate U+D800.
  if (byte == 0xED) return {2, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {2, 0x80, 0xBF};
  if (byte == 0xF0) return {3, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {3, 0x80, 0xBF};
  if (byte == 0xF4) return {3, 0x80, 0x8F};
  return {-1, 0, 0};
}

bool IsAscii(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

// Needs `at` inside `bytes`. On failure `taken` covers the bytes that fitted, at least one, so a
// caller's loop moves on and reads the byte that broke the sequence afresh: E2 82 41 takes two
// bytes, and the 41 then decodes as "A".
std::optional<char32_t> DecodeUtf8(std::string_view bytes, std::size_t at, std::size_t& taken) {
  const auto first = static_cast<unsigned char>(bytes[at]);
  const Lead lead = LeadOf(first);
  taken = 1;
  if (lead.continuations < 0) return std::nullopt;
  constexpr unsigned char kPayloadOfLead[] = {0x7F, 0x1F, 0x0F, 0x07};  // by continuations
  char32_t code = first & kPayloadOfLead[lead.continuations];
  for (int k = 1; k <= lead.continuations; ++k) {
    if (at + k >= bytes.size()) return std::nullopt;
    const auto next = static_cast<unsigned char>(bytes[at + k]);
    const bool fits =
        k == 1 ? next >= lead.second_low && next <= lead.second_high : next >= 0x80 && next <= 0xBF;
    if (!fits) return std::nullopt;
    // Six bits from each continuation: E2 82 AC goes 0x2, 0x82, 0x20AC.
    code = (code << 6) | (next & 0x3F);
    taken = static_cast<std::size_t>(k) + 1;
  }
  return code;
}

std::u16string FromUtf8(std::string_view utf8) {
  // Commands are nearly always ASCII, each byte a code unit of its own.
  if (IsAscii(utf8)) return std::u16string(utf8.begin(), utf8.end());
  std::u16string out;
  // Enough for any input: four bytes make at most two code units.
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t taken = 0;
    const std::optional<char32_t> code = DecodeUtf8(utf8, at, taken);
    at += taken;
    if (!code) {
      out.push_back(u'\uFFFD');
    } else if (*code >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into D83D and DE00.
      const char32_t above = *code - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (above >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (above & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(*code));
    }
  }
  return out;
}

std::string ValidUtf8(std::string_view bytes) {
  if (IsAscii(bytes)) return std::string(bytes);
  std::string out;
  // Only a first guess, since one bad byte grows to three.
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t taken = 0;
    if (DecodeUtf8(bytes, at, taken)) {
      out.append(bytes.substr(at, taken));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    at += taken;
  }
  return out;
}

std::string ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t code = utf16[i];
    const bool high = code >= 0xD800 && code < 0xDC00;
    if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000) {
      // The increment consumes the low half, which the loop would otherwise replace as unpaired.
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    } else if (code >= 0xD800 && code < 0xE000) {
      code = 0xFFFD;
    }
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

// The view borrows the string's buffer and must not outlive it.
std::u16string_view TextOf(const FString& text) {
  return {reinterpret_cast<const char16_t*>(*text), static_cast<std::size_t>(text.Len())};
}

// The length narrows to a signed 32-bit count, so longer text must not be passed.
FString MakeFString(std::u16string_view text) {
  return FString(reinterpret_cast<const FChar*>(text.data()),
                 static_cast<std::int32_t>(text.size()));
}

// A view into `line`, empty when the line holds nothing but separators.
std::u16string_view FirstWord(std::u16string_view line) {
  std::size_t start = 0;
  while (start < line.size() && IsSeparator(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !IsSeparator(line[end])) ++end;
  return line.substr(start, end - start);
}

// Folding maps one unit to one unit, so differing lengths settle it; letters outside A to Z must
// match exactly.
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace standin
