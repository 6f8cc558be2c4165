#pragma once

#include "devserver/record/chart_day_ranges.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace devserver::record {

// Events of one kind merged to the record's resolution: each sample stands for the events of
// one span of that length, with the instant of the first and the lowest, highest and last value.
// For the day players see, also the instant of the last event, and of the values that stood
// between the first and the last, the one that stood longest and for how long.
struct ChartSeries {
  struct Sample {
    std::int64_t ticks;
    std::int32_t low;
    std::int32_t high;
    std::int32_t last;
    std::int64_t last_ticks;
    std::int32_t longest;
    std::int64_t longest_ticks;
  };
  std::vector<Sample> samples;
  std::int64_t events = 0;  // all of them, merged or not
};

// A run as its chart shows it: the day number players see as it changed, each writer's writes
// and the ticks in which a write was overwritten by another writer's, in memory that stays
// bounded however long the run. The resolution starts at one clock tick (every event its own
// sample) and doubles whenever a series would hold more than kMaxSamples; a line through the
// samples, low to high to last, then keeps the shape of every step at any scale coarser than
// the resolution, which stays below a thousandth of the run. Beside them, the least and the most
// players saw on each local calendar day, for a chart whose pixels are wider than a day.
class ChartRecord {
 public:
  static constexpr std::size_t kMaxSamples = std::size_t{1} << 14;

  ChartRecord(std::int64_t start_ticks, std::int32_t start_day);

  // Events come in the order of their ticks, none before the start.
  void Seen(std::int64_t ticks, std::int32_t day);
  void Wrote(std::int64_t ticks, std::string_view writer, std::int32_t day);
  void Overwritten(std::int64_t ticks);
  // The clock jumped forward from `from` to `to`: nobody saw anything in between.
  struct Jump {
    std::int64_t from;
    std::int64_t to;
  };
  void Jumped(std::int64_t from, std::int64_t to);

  std::int64_t StartTicks() const { return start_ticks_; }
  std::int32_t StartDay() const { return start_day_; }
  std::int64_t Resolution() const { return resolution_; }
  const ChartSeries& SeenDays() const { return seen_; }
  const LocalDayRanges& SeenByLocalDay() const { return seen_by_day_; }
  const std::map<std::string, ChartSeries, std::less<>>& Writes() const { return writes_; }
  const ChartSeries& Overwrites() const { return overwrites_; }
  const std::vector<Jump>& Jumps() const { return jumps_; }

 private:
  void Add(ChartSeries& series, std::int64_t ticks, std::int32_t day);
  void Merge(ChartSeries& series) const;
  static void Credit(ChartSeries::Sample& sample, std::int32_t day, std::int64_t ticks);
  std::int64_t Slot(std::int64_t ticks) const { return (ticks - start_ticks_) / resolution_; }

  std::int64_t start_ticks_;
  std::int32_t start_day_;
  std::int64_t resolution_ = 1;
  ChartSeries seen_;
  std::int32_t seen_day_;
  std::int64_t seen_since_;
  LocalDayRanges seen_by_day_;
  std::map<std::string, ChartSeries, std::less<>> writes_;
  ChartSeries overwrites_;
  std::vector<Jump> jumps_;  // as many as the script has clock commands
};

}  // namespace devserver::record
