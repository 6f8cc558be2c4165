#include "devserver/text/wrapped_text.h"

#include "devserver/text/words.h"

namespace devserver::text {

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
  for (const std::string& word : Words(words)) {
    if (!empty && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.assign(indent, ' ');
      empty = true;
    }
    if (!empty) line += ' ';
    line += word;
    empty = false;
  }
  if (!empty || lines.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> Filled(const std::vector<std::string>& pieces, std::size_t indent,
                                std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  bool empty = true;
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
  if (!empty) lines.push_back(line);
  return lines;
}

}  // namespace devserver::text
