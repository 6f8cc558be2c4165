#include "devserver/text/wrapped_text.h"

#include "devserver/text/words.h"

namespace devserver::text {
namespace {

// Adds `pieces` to `line`, a space between, moving a full line to `lines` and going on with one
// indented by `indent` wherever the next piece would pass `width`; `empty` tells whether `line`
// holds a piece yet, and is kept up to date for the caller, which decides about the last line.
void Fill(std::vector<std::string>& lines, std::string& line, bool& empty,
          const std::vector<std::string>& pieces, std::size_t indent, std::size_t width) {
  for (const std::string& piece : pieces) {
    if (!empty && line.size() + 1 + piece.size() > width) {
      lines.push_back(line);
      line.assign(indent, ' ');
      empty = true;
    }
    if (!empty) line += ' ';
    line += piece;
    empty = false;
  }
}

// Columns of UTF-8 text: one for each character, whatever its bytes.
std::size_t Columns(std::string_view text) {
  std::size_t columns = 0;
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// "2027-01-11" at the end of `before`: a date.
bool EndsWithDate(std::string_view before) {
  if (before.size() < 10) return false;
  const std::string_view date = before.substr(before.size() - 10);
  for (std::size_t i = 0; i < date.size(); ++i) {
    if (i == 4 || i == 7 ? date[i] != '-' : !Digit(date[i])) return false;
  }
  return before.size() == 10 || before[before.size() - 11] == ' ' ||
         before[before.size() - 11] == '(';
}

// "00:03" at the start of `after`: a time of day.
bool StartsWithTime(std::string_view after) {
  return after.size() >= 5 && Digit(after[0]) && Digit(after[1]) && after[2] == ':' &&
         Digit(after[3]) && Digit(after[4]);
}

// "23:59" or "23:59:30" (or with a fraction) at the end of `before`.
bool EndsWithTime(std::string_view before) {
  std::size_t at = before.size();
  while (at > 0 && (Digit(before[at - 1]) || before[at - 1] == '.')) --at;
  return at >= 3 && before[at - 1] == ':' && Digit(before[at - 2]) && Digit(before[at - 3]);
}

// "+01:00" or "-05:30" at the start of `after`, up to a space, a comma or the end.
bool StartsWithOffset(std::string_view after) {
  return after.size() >= 6 && (after[0] == '+' || after[0] == '-') && Digit(after[1]) &&
         Digit(after[2]) && after[3] == ':' && Digit(after[4]) && Digit(after[5]);
}

// "Monday" to "Sunday" at the start of `after`.
bool StartsWithWeekday(std::string_view after) {
  for (const std::string_view day :
       {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}) {
    if (after.starts_with(day)) return true;
  }
  return false;
}

// Whether a line may break at the space at `at` of `line`.
bool MayBreakAt(std::string_view line, std::size_t at) {
  const std::string_view before = line.substr(0, at);
  const std::string_view after = line.substr(at + 1);
  if (after.empty() || after.front() == ' ') return false;
  if (EndsWithDate(before) && StartsWithTime(after)) return false;
  return !(EndsWithTime(before) && (StartsWithOffset(after) || StartsWithWeekday(after)));
}

}  // namespace

std::vector<std::string> FitLine(std::string_view line, std::size_t indent, std::size_t width) {
  std::vector<std::string> lines;
  std::string lead;  // the indent, from the second line on
  // Room for at least a few characters after the indent.
  if (indent + 10 > width) indent = width > 10 ? width - 10 : 0;
  while (Columns(lead) + Columns(line) > width) {
    // The last place to break that leaves the piece within the width, or failing that the first.
    const std::size_t room = width - Columns(lead);
    std::size_t best = std::string_view::npos;
    std::size_t columns = 0;
    for (std::size_t at = 0; at < line.size(); ++at) {
      if (line[at] == ' ' && at > 0 && line[at - 1] != ' ' && MayBreakAt(line, at)) {
        if (columns <= room || best == std::string_view::npos) best = at;
        if (columns > room) break;
      }
      columns += (static_cast<unsigned char>(line[at]) & 0xC0) != 0x80;
    }
    if (best == std::string_view::npos) break;
    lines.push_back(lead + std::string(line.substr(0, best)));
    line.remove_prefix(best);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    lead.assign(indent, ' ');
  }
  lines.push_back(lead + std::string(line));
  return lines;
}

std::vector<std::string> Wrapped(std::string_view head, std::string_view words, std::size_t indent,
                                 std::size_t width) {
  std::vector<std::string> lines;
  std::string line(head);
  if (line.size() + 1 > indent) {
    lines.push_back(line);
    line.clear();
  }
  line.resize(indent, ' ');
  bool empty = true;
  Fill(lines, line, empty, Words(words), indent, width);
  if (!empty || lines.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> Filled(const std::vector<std::string>& pieces, std::size_t indent,
                                std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  bool empty = true;
  Fill(lines, line, empty, pieces, indent, width);
  if (!empty) lines.push_back(line);
  return lines;
}

}  // namespace devserver::text
