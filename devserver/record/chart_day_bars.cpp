/*
 * Groups the record's bins of local days into the bars of a chart. One pass walks the days from
 * the start and opens a bar when a day falls in a new group, while a second index moves through
 * the bins alongside, so both must be in order of time.
 */
#include "devserver/record/chart_day_bars.h"

#include "devserver/record/local_days.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace devserver::record {

std::int64_t DaysPerBar(const ChartRecord& record, double days_per_column) {
  const std::int64_t bin = record.SeenByLocalDay().DaysPerBin();
  const auto days =
      std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(days_per_column)));
  // Rounded up to whole bins: 5 days with bins of 4 make a bar of 8.
  return (days + bin - 1) / bin * bin;
}

std::vector<DayBar> DayBarsOf(const ChartRecord& record, std::int64_t end_ticks,
                              std::int64_t days) {
  const std::vector<LocalDayRanges::Bin>& bins = record.SeenByLocalDay().Bins();
  const std::int64_t days_per_bin = record.SeenByLocalDay().DaysPerBin();
  std::vector<DayBar> bars;
  std::size_t next_bin = 0;
  std::int32_t standing = record.StartDay();
  // Each bar begins with the value that stood when its first day began.
  auto fill = [&](DayBar& bar, std::int64_t group) {
    for (; next_bin < bins.size() && FloorDiv(bins[next_bin].index * days_per_bin, days) <= group;
         ++next_bin) {
      bar.least = std::min(bar.least, bins[next_bin].low);
      bar.most = std::max(bar.most, bins[next_bin].high);
      standing = bins[next_bin].last;
    }
  };
  std::int64_t begin = record.StartTicks();
  std::optional<std::int64_t> group;
  while (begin < end_ticks) {
    const std::int64_t this_group = FloorDiv(LocalDayNumber(begin), days);
    if (this_group != group) {
      if (!bars.empty()) bars.back().end = begin;
      // The end is provisional: the next bar's begin replaces it, and the last bar keeps the
      // chart's end.
      bars.push_back({begin, end_ticks, standing, standing});
      fill(bars.back(), this_group);
      group = this_group;
    }
    const std::optional<std::int64_t> next = NextLocalDayStart(begin);
    // Without a next day the current bar runs to the chart's end.
    if (!next) break;
    begin = *next;
  }
  return bars;
}

}  // namespace devserver::record
