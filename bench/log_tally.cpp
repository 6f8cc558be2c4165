/*
 * Reads a log from a remembered offset to its end and counts, for each search text, the newly
 * completed lines that contain it. A line counts once per text however often the text occurs in
 * it, and the counts keep the order of `pieces`.
 */
#include "bench/log_tally.h"

#include <fstream>
#include <iterator>
#include <string_view>

namespace bench {

std::vector<std::size_t> LogTally::CountNew(const std::vector<std::string>& pieces) {
  // Binary mode keeps positions in `text` equal to bytes in the file, which the offset relies on.
  std::ifstream file(path_, std::ios::binary);
  file.seekg(offset_);
  const std::string text(std::istreambuf_iterator<char>(file), {});
  std::vector<std::size_t> counts(pieces.size(), 0);
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string_view line(text.data() + start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (line.find(pieces[i]) != std::string_view::npos) ++counts[i];
    }
  }
  // A last line not yet ended is read again next time.
  offset_ += static_cast<std::streamoff>(start);
  return counts;
}

}  // namespace bench
