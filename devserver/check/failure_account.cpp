/*
 * Explains a failed load by matching the plugin's message against the known forms of the JSON
 * library's errors and pointing to the place in the file. AccountOfFailure picks one branch: a
 * file that could not be opened, a syntax error, a number overflow, a document that is no object,
 * or a value of the wrong kind. Each branch appends finished lines to one vector, using the
 * annotation for text, members and near-miss keys. A message of any other form gives an empty
 * account.
 */
#include "devserver/check/failure_account.h"

#include "devserver/check/setting_keys.h"
#include "devserver/check/syntax_hints.h"
#include "devserver/text/log_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <regex>

namespace devserver::check {
namespace {

// The line as a terminal shows it (control characters as '?', a long line cut), with a mark
// under the column where each byte is one character; columns count bytes.
void AddMarkedLine(const std::string& line, int column, std::vector<std::string>& lines) {
  const std::string shown = text::Printable(line);
  lines.push_back("  " + shown);
  const bool one_byte_each =
      shown == line || (shown.size() == line.size() &&
                        std::none_of(line.begin(), line.end(), [](char c) { return c & 0x80; }));
  // A column below 1 would also turn into a huge count of spaces in the cast below.
  if (!one_byte_each || column < 1) return;
  // The same two-space lead as the line above keeps them aligned: column 5 gives four more spaces,
  // then the mark.
  lines.push_back("  " + std::string(static_cast<std::size_t>(column - 1), ' ') + "^");
}

void AddPlace(const ConfigAnnotation& annotation, const char* what, int line, int column,
              std::vector<std::string>& lines) {
  lines.push_back(fmt::format("{} at line {}, column {}:", what, line, column));
  AddMarkedLine(annotation.Line(line), column, lines);
}

// "1 is a number"; null alone, which says its kind.
std::string Described(const ConfigAnnotation::Member& member) {
  const std::string written = text::Printable(member.written, 60);
  if (member.kind == "null") return "null";
  return fmt::format("{} is {} {}", written,
                     member.kind == "array" || member.kind == "object" ? "an" : "a", member.kind);
}

// Each note opens with "; " so that it can follow "missing" directly, and the result is empty when
// there is none. Slips of a letter or two are passed over, as the note speaks only of letter case.
std::string CaseSlipsOf(const ConfigAnnotation& annotation, std::string_view setting) {
  std::string notes;
  for (const ConfigAnnotation::Slip& slip : annotation.slips) {
    if (slip.setting == setting && slip.letter_case) {
      notes += fmt::format(
          "; the file has \"{}\", which differs only in letter case: keys are matched exactly",
          text::Printable(slip.key, 60));
    }
  }
  return notes;
}

// A type error names the kind it wanted and the kind it met, not the key: the key is the first
// setting, in the plugin's order, of the one kind holding the other.
void AddTypeError(const std::string& wanted, const std::string& met,
                  const ConfigAnnotation& annotation, std::vector<std::string>& lines) {
  // Any wanted kind other than "boolean" is looked for among the day numbers. If no key fits in
  // the end, no line is added.
  const SettingKey::Kind kind =
      wanted == "boolean" ? SettingKey::Kind::kSwitch : SettingKey::Kind::kNumber;
  for (const SettingKey& key : kSettingKeys) {
    if (key.kind != kind) continue;
    const ConfigAnnotation::Member* member = annotation.Find(key.name);
    // A required key that is absent is met as null, just like one written as null, so both cases
    // are tried for each key before moving on to the next. An absent optional key is no error and
    // is skipped.
    if (!member && key.required && met == "null") {
      lines.push_back(fmt::format("{}: missing{}", key.name, CaseSlipsOf(annotation, key.name)));
      return;
    }
    // The member's kind is compared with the word in the message, so the annotation has to name
    // kinds as the library does.
    if (member && member->kind == met) {
      lines.push_back(fmt::format("{}: {}, at line {}, column {}, and {}", key.name,
                                  Described(*member), member->line, member->column,
                                  kind == SettingKey::Kind::kSwitch
                                      ? "a switch takes only true or false"
                                      : "a day number takes a JSON number"));
      return;
    }
  }
}

}  // namespace

std::vector<std::string> AccountOfFailure(const std::string& message,
                                          const ConfigAnnotation& annotation) {
  std::vector<std::string> lines;
  // Without an opened file there is no text to point into, so the reason stands alone, whatever
  // the message says.
  if (!annotation.open_failure.empty()) {
    lines.push_back(annotation.open_failure);
    return lines;
  }
  // The patterns are static so that they are compiled once. They follow the library's wording and
  // error numbers, so a change in either makes a branch silently stop matching.
  static const std::regex parse_place(
      R"(^\[json\.exception\.parse_error\.\d+\] parse error at line (\d+), column (\d+))");
  static const std::regex overflow(
      R"(^\[json\.exception\.out_of_range\.406\] number overflow parsing '(.*)'$)");
  // The greedy ".*" and the final "$" pick the word after the last " with ": a message ending in
  // "with array" gives "array".
  static const std::regex not_an_object(R"(^\[json\.exception\.type_error\.305\] .* with (\w+)$)");
  static const std::regex wrong_kind(
      R"(^\[json\.exception\.type_error\.302\] type must be (\w+), but is (\w+)$)");
  std::smatch match;
  if (std::regex_search(message, match, parse_place)) {
    const int line = std::stoi(match[1]);
    const int column = std::stoi(match[2]);
    // An encoding hint replaces the marked line and the syntax hints rather than joining them, so
    // it has to be asked for first.
    if (const std::string encoding = EncodingHint(annotation); !encoding.empty()) {
      lines.push_back(encoding);
      return lines;
    }
    AddPlace(annotation, "syntax error", line, column, lines);
    for (const std::string& hint : SyntaxHints(message, annotation, line, column)) {
      lines.push_back(hint);
    }
  } else if (std::regex_search(message, match, overflow)) {
    // This message quotes the number but gives no position, so the first occurrence of the same
    // characters in the text is shown. When they are not found, a sentence without a place is
    // used.
    const std::size_t at = annotation.text.find(match[1].str());
    if (at == std::string::npos) {
      lines.push_back("the number is beyond what the plugin's JSON library holds");
    } else {
      const auto [line, column] = annotation.LineAndColumn(at);
      AddPlace(annotation, "a number beyond what the plugin's JSON library holds", line, column,
               lines);
    }
  } else if (std::regex_search(message, match, not_an_object)) {
    lines.push_back(
        fmt::format("the file holds a JSON {}, and the settings must be members of one object",
                    match[1].str()));
  } else if (std::regex_search(message, match, wrong_kind)) {
    AddTypeError(match[1], match[2], annotation, lines);
  }
  return lines;
}

}  // namespace devserver::check
