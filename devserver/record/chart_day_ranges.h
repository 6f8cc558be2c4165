#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace devserver::record {

// The least and the most of a series of values by local calendar day, in bounded memory. Days
// are numbered from 1970-01-01 in the process's time zone (TZ) and taken in bins of a power of
// two of them, each bin starting at a multiple of its size: a bin holds the same dates whatever
// instant the series starts at, so two charts of one run that start apart draw the same bars.
// A bin is a day at first; its size doubles (two bins become one) whenever more than kMaxBins
// bins would hold values.
class LocalDayRanges {
 public:
  static constexpr std::size_t kMaxBins = std::size_t{1} << 14;

  struct Bin {
    std::int64_t index;  // its first day is day index * DaysPerBin()
    std::int32_t low;
    std::int32_t high;
    std::int32_t last;
  };

  explicit LocalDayRanges(std::int64_t start_ticks);

  // Values come in the order of their ticks, none before the start.
  void Add(std::int64_t ticks, std::int32_t value);

  std::int64_t DaysPerBin() const { return days_per_bin_; }
  // The bins that hold a value, earliest first; the value of a bin without one is the last of
  // the bin before.
  const std::vector<Bin>& Bins() const { return bins_; }

 private:
  std::int64_t DayOf(std::int64_t ticks);
  void Merge();

  std::int64_t days_per_bin_ = 1;
  std::vector<Bin> bins_;
  std::int64_t day_ = 0;                                             // of the instant seen last
  std::int64_t day_end_ = std::numeric_limits<std::int64_t>::min();  // when that day ends
};

// The number of the local date of an instant: days since 1970-01-01, negative before it.
std::int64_t LocalDayNumber(std::int64_t ticks);

// `a` divided by `b` (positive), rounded toward minus infinity.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - (a % b < 0 ? 1 : 0);
}

}  // namespace devserver::record
