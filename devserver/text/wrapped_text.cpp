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

}  // namespace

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
