/*
 * Compares the earlier writes of a tick with its last one, which stands, and words a warning for
 * each new pattern until the bound is passed.
 */
#include "devserver/record/conflict_watch.h"

#include <fmt/format.h>

namespace devserver::record {

std::vector<std::string> ConflictWatch::Check(const std::vector<DayWrite>& tick) {
  std::vector<std::string> warnings;
  if (tick.size() < 2 || full_) return warnings;
  const DayWrite& last = tick.back();
  for (std::size_t i = 0; i + 1 < tick.size(); ++i) {
    const DayWrite& lost = tick[i];
    // With A 3, B 5, A 4 in one tick, B's 5 is reported against A's 4, while A's own 3 is not.
    if (lost.writer == last.writer || lost.day == last.day) continue;
    if (!seen_.emplace(lost.writer, lost.day, last.writer, last.day).second) continue;
    // Tested after the insert, so pattern 1001 yields this notice instead of its own warning, and
    // later calls return at once.
    if (seen_.size() > kMaxPatterns) {
      full_ = true;
      warnings.push_back(fmt::format(
          "more than {} patterns of writes overwritten within a tick; no more are named",
          kMaxPatterns));
      break;
    }
    warnings.push_back(fmt::format("{} wrote {} and {} wrote {} in the same tick; {} stands",
                                   lost.writer, lost.day, last.writer, last.day, last.day));
  }
  return warnings;
}

bool ConflictWatch::AnyOverwritten(const std::vector<DayWrite>& tick) {
  if (tick.size() < 2) return false;
  const DayWrite& last = tick.back();
  for (std::size_t i = 0; i + 1 < tick.size(); ++i) {
    if (tick[i].writer != last.writer && tick[i].day != last.day) return true;
  }
  return false;
}

}  // namespace devserver::record
