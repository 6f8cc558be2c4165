#pragma once

#include "devserver/record/chart_value_axis.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace devserver::record {

// Where a chart draws: the span of time from `start` to `end` across the plot from `left` to
// `right`, and the values on its axis.
struct ChartPlot {
  std::int64_t start;
  std::int64_t end;
  double left;
  double right;
  ValueAxis values;

  double X(std::int64_t ticks) const {
    return left +
           (right - left) * static_cast<double>(ticks - start) / static_cast<double>(end - start);
  }
  double Y(std::int32_t value) const { return values.Y(value); }
  // The pixel column an instant falls in, and the first instant of a column.
  long ColumnOf(std::int64_t ticks) const { return std::lround(std::floor(X(ticks))); }
  std::int64_t ColumnStart(long column) const {
    return start +
           static_cast<std::int64_t>(std::ceil((static_cast<double>(column) - left) /
                                               (right - left) * static_cast<double>(end - start)));
  }
  // The span of one pixel column, in 24-hour days.
  double DaysPerColumn() const;
};

// Times as a chart's titles tell them, for a browser to show under the pointer (an instant as
// text::FormatLocalInstant tells it). A span, its ends put together with `joiner`:
// "2026-12-20 12:00:01 to 19:00:01 Sunday +01:00"; the local dates of the span [from, to):
// "on 2027-01-10 Sunday" or "from 2027-01-10 Sunday to 2027-01-13 Wednesday".
std::string TooltipSpan(std::int64_t from, std::int64_t to, std::string_view joiner);
std::string TooltipDays(std::int64_t from, std::int64_t to);

}  // namespace devserver::record
