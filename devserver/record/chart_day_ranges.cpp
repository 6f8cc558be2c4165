/*
 * Condenses a series into a capped list of bins. Add turns an instant into its local day and
 * widens the last bin or appends one; past the cap, Merge joins bins in pairs. Looking at the last
 * bin alone is enough because values come in order of time.
 */
#include "devserver/record/chart_day_ranges.h"

#include "devserver/record/local_days.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace devserver::record {

std::int64_t LocalDayNumber(std::int64_t ticks) {
  return std::chrono::sys_days{LocalDate(ticks)}.time_since_epoch().count();
}

LocalDayRanges::LocalDayRanges(std::int64_t start_ticks) { DayOf(start_ticks); }

// The local calendar is asked once a day, not at every value.
std::int64_t LocalDayRanges::DayOf(std::int64_t ticks) {
  if (ticks < day_end_) return day_;
  day_ = LocalDayNumber(ticks);
  day_end_ = NextLocalDayStart(ticks).value_or(std::numeric_limits<std::int64_t>::max());
  return day_;
}

void LocalDayRanges::Add(std::int64_t ticks, std::int32_t value) {
  const std::int64_t index = FloorDiv(DayOf(ticks), days_per_bin_);
  if (!bins_.empty() && bins_.back().index == index) {
    Bin& bin = bins_.back();
    bin.low = std::min(bin.low, value);
    bin.high = std::max(bin.high, value);
    bin.last = value;
    return;
  }
  bins_.push_back({index, value, value, value});
  while (bins_.size() > kMaxBins) Merge();
}

void LocalDayRanges::Merge() {
  days_per_bin_ *= 2;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < bins_.size(); ++i) {
    const Bin& next = bins_[i];
    // Rounding down keeps pairs aligned before 1970 too: bins -2 and -1 become -1, bins 0 and 1
    // become 0.
    const std::int64_t index = FloorDiv(next.index, 2);
    if (kept > 0 && bins_[kept - 1].index == index) {
      Bin& merged = bins_[kept - 1];
      merged.low = std::min(merged.low, next.low);
      merged.high = std::max(merged.high, next.high);
      merged.last = next.last;
    } else {
      // `kept` does not pass `i`, so no bin is overwritten before it is read.
      bins_[kept++] = {index, next.low, next.high, next.last};
    }
  }
  bins_.resize(kept);
}

}  // namespace devserver::record
