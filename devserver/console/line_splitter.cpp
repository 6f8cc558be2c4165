/*
 * Cuts a byte stream into lines across calls, keeping an unfinished line in pending_ between them.
 * Feed passes each piece to Append, which refuses an overlong line once and sets skipping_ until
 * its line feed.
 */
#include "devserver/console/line_splitter.h"

#include <utility>

namespace devserver::console {

Line EditedLine(std::string text) {
  if (text.size() <= kMaxConsoleLine) return {std::move(text), 0};
  text.resize(kMaxConsoleLine);
  return {std::move(text), kMaxConsoleLine};
}

std::vector<Line> LineSplitter::Feed(std::string_view bytes) {
  std::vector<Line> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!skipping_) Append(piece, lines);
    if (end == std::string_view::npos) break;
    // Append may have refused this very line just now, so its line feed ends the skipping and adds
    // no second entry.
    if (skipping_) {
      skipping_ = false;
      continue;
    }
    if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
    lines.push_back({std::exchange(pending_, {}), 0});
  }
  return lines;
}

std::vector<Line> LineSplitter::Finish() {
  std::vector<Line> lines;
  if (!skipping_ && !pending_.empty()) lines.push_back({std::exchange(pending_, {}), 0});
  skipping_ = false;
  return lines;
}

// One byte past the bound is kept, so that a carriage return there can still turn out to end a
// line of exactly the bound.
void LineSplitter::Append(std::string_view piece, std::vector<Line>& lines) {
  // With a bound of 4, "abcd\r" stays pending: a line feed next yields "abcd", anything else gets
  // it refused as longer than 4.
  const std::size_t room = bound_ + 1 - pending_.size();
  pending_.append(piece.substr(0, room));
  if (pending_.size() <= bound_) return;
  if (piece.size() <= room && pending_.back() == '\r') return;
  pending_.resize(bound_);
  lines.push_back({std::exchange(pending_, {}), bound_});
  skipping_ = true;
}

}  // namespace devserver::console
