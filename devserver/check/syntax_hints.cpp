/*
 * Guesses at the cause of a JSON syntax error from the wording of the parser's message and the
 * bytes around the place it names. SyntaxHints turns line and column into an offset and tries the
 * causes in a fixed order: a comment, a literal in capitals, a missing comma, a surplus comma. The
 * comma cases match pieces of the message, so a parser that words it differently would get no such
 * hint. EncodingHint is independent of all this and looks only at the bytes of the file.
 */
#include "devserver/check/syntax_hints.h"

#include "devserver/text/log_text.h"
#include "standin/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace devserver::check {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// The cast matters for bytes above 127: where char is signed they are negative, and std::isalpha
// is undefined for those.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// The offset of the byte at (line, column), columns from 1; npos when there is none.
std::size_t OffsetOf(const std::string& text, int line, int column) {
  std::size_t at = 0;
  for (int current = 1; current < line; ++current) {
    at = text.find('\n', at);
    if (at == std::string::npos) return at;
    ++at;
  }
  // Raising the column to 1 before subtracting keeps a column of 0 from wrapping round to a huge
  // unsigned offset.
  at += static_cast<std::size_t>(std::max(column, 1) - 1);
  return at < text.size() ? at : std::string::npos;
}

// Where the token ending at `end` begins: a string from its opening quote, a number or a word
// from its first character.
std::size_t TokenStart(const std::string& text, std::size_t end) {
  if (text[end] == '"') {
    // Starts before the closing quote and passes over quotes with a backslash in front, as those
    // belong to the string.
    for (std::size_t at = end; at-- > 0;) {
      if (text[at] == '"' && (at == 0 || text[at - 1] != '\\')) return at;
    }
    return 0;
  }
  std::size_t at = end;
  while (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '.' ||
                    text[at - 1] == '-' || text[at - 1] == '+')) {
    --at;
  }
  return at;
}

// The last byte before `at` that is not white space; npos when there is none.
std::size_t PreviousToken(const std::string& text, std::size_t at) {
  while (at > 0) {
    if (!IsSpace(text[--at])) return at;
  }
  return std::string::npos;
}

// The line of `offset` with a mark under it, for a hint to point at.
void AddPointedLine(const ConfigAnnotation& annotation, std::size_t offset,
                    std::vector<std::string>& lines) {
  const auto [line, column] = annotation.LineAndColumn(offset);
  const std::string shown = text::Printable(annotation.Line(line));
  lines.push_back(fmt::format("  line {}: {}", line, shown));
  // If Printable changed the line, columns in the shown text no longer match those in the file,
  // and a mark could point at the wrong character.
  if (shown != annotation.Line(line)) return;
  const std::string prefix = fmt::format("  line {}: ", line);
  lines.push_back(std::string(prefix.size() + static_cast<std::size_t>(column - 1), ' ') + "^");
}

std::string Lowered(std::string word) {
  std::transform(word.begin(), word.end(), word.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return word;
}

bool Has(const std::string& message, const char* part) {
  return message.find(part) != std::string::npos;
}

}  // namespace

std::vector<std::string> SyntaxHints(const std::string& message, const ConfigAnnotation& annotation,
                                     int line, int column) {
  std::vector<std::string> hints;
  const std::string& text = annotation.text;
  const std::size_t last = OffsetOf(text, line, column);
  if (last == std::string::npos) return hints;
  if (text[last] == '/' && last + 1 < text.size() &&
      (text[last + 1] == '/' || text[last + 1] == '*')) {
    hints.push_back(
        "hint: JSON has no comments; remove it, or keep the note as a member of its own, such as "
        "\"Comment\": \"...\", which the plugin ignores");
    return hints;
  }
  if (IsLetter(text[last])) {
    // The parser may stop inside the word, as at the R of tRue, so the word is widened both ways
    // before it is compared.
    std::size_t begin = last;
    while (begin > 0 && IsLetter(text[begin - 1])) --begin;
    std::size_t end = last;
    while (end < text.size() && IsLetter(text[end])) ++end;
    const std::string word = text.substr(begin, end - begin);
    const std::string lowered = Lowered(word);
    if (word != lowered && (lowered == "true" || lowered == "false" || lowered == "null")) {
      hints.push_back(
          fmt::format("hint: JSON writes {} in lower case: {}, not {}", lowered, lowered, word));
      return hints;
    }
  }
  const bool after_a_value =
      Has(message, "parsing object - unexpected") || Has(message, "parsing array - unexpected");
  if (after_a_value && (Has(message, "expected '}'") || Has(message, "expected ']'"))) {
    // The parser notices a missing comma only once it has read the next token. With "a": 1 on one
    // line and "b" on the next, `last` is the closing quote of "b"; going back to its opening
    // quote and then over the white space finds the 1.
    const std::size_t before = PreviousToken(text, TokenStart(text, last));
    if (before == std::string::npos) return hints;
    hints.push_back("hint: a comma is missing after the value before it, here:");
    // Where the comma goes: just after that value, at the end of its line if it ends one.
    AddPointedLine(annotation, before + 1, hints);
    return hints;
  }
  if ((text[last] == '}' || text[last] == ']') && Has(message, "unexpected '")) {
    // A closing bracket can be unexpected for other reasons, so the hint is given only if a comma
    // is the last thing before it.
    const std::size_t comma = PreviousToken(text, last);
    if (comma == std::string::npos || text[comma] != ',') return hints;
    hints.push_back("hint: JSON takes no comma after the last member, here:");
    AddPointedLine(annotation, comma, hints);
  }
  return hints;
}

std::string EncodingHint(const ConfigAnnotation& annotation) {
  const std::string& text = annotation.text;
  // UTF-16 without a byte order mark still shows itself by zero bytes, since each ASCII character
  // has one. This must be tested before UTF-8 validity, which a zero byte does not break.
  const bool utf16 = text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") ||
                     text.find('\0') != std::string::npos;
  if (utf16) {
    return "hint: the file is UTF-16 (what a Windows editor saves as \"Unicode\"), and the plugin "
           "reads UTF-8: save it as UTF-8";
  }
  if (standin::ValidUtf8(text) != text) {
    return "hint: the file is not UTF-8 (an editor's \"ANSI\" or Latin-1, perhaps), and the "
           "plugin reads UTF-8: save it as UTF-8";
  }
  return "";
}

}  // namespace devserver::check
