#pragma once

#include "devserver/record/chart_record.h"

#include <cstdint>
#include <vector>

namespace devserver::record {

// The day number players saw, for a chart whose pixel columns are wider than a day: bars of a
// whole number of local calendar days, each from the least to the most players saw in them.
// The bars are counted from 1970-01-01 as the record's bins are (see LocalDayRanges), not from
// the chart's start, so that the same days make one bar whatever the start: a chart moved by
// a few days draws the same bars, moved by as much.
struct DayBar {
  std::int64_t begin;  // its first day's first instant, or the record's start
  std::int64_t end;    // the next bar's begin, or the chart's end
  std::int32_t least;
  std::int32_t most;
};

// The fewest whole days a bar must span to be at least `days_per_column` wide (24-hour days)
// and to be made of the record's bins.
std::int64_t DaysPerBar(const ChartRecord& record, double days_per_column);

// The bars of `days` days each (a multiple of the record's DaysPerBin) from the record's start
// through `end_ticks`, earliest first.
std::vector<DayBar> DayBarsOf(const ChartRecord& record, std::int64_t end_ticks, std::int64_t days);

}  // namespace devserver::record
