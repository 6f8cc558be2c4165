/*
 * Splits text at blanks; Trimmed and WordAt return views into the caller's text, which must
 * outlive them, while Words copies.
 */
#include "devserver/text/words.h"

#include <algorithm>

namespace devserver::text {

std::string_view Trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

std::string_view WordAt(std::string_view text, std::size_t& from) {
  // When only blanks are left, npos is clamped to the size: the word is empty, `from` ends at the
  // size, and the loop in Words stops.
  const std::size_t start = std::min(text.find_first_not_of(kBlanks, from), text.size());
  const std::size_t end = std::min(text.find_first_of(kBlanks, start), text.size());
  from = end;
  return text.substr(start, end - start);
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t from = 0;
  for (std::string_view word = WordAt(text, from); !word.empty(); word = WordAt(text, from)) {
    words.emplace_back(word);
  }
  return words;
}

}  // namespace devserver::text
