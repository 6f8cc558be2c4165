#pragma once

#include "devserver/record/chart_plot.h"
#include "devserver/record/chart_record.h"

#include <cstdint>
#include <string>

namespace devserver::record {

inline constexpr const char* kLineColour = "#1f3d99";
inline constexpr const char* kMomentColour = "#8fa8e8";

// The day number players see as a chart draws it, in SVG. Where a pixel column spans a day or
// less: a step line, at each column the value that stood longest there, and beside it, thinner
// and lighter, the values it went through there for moments; where a column spans more: bars
// of whole local days (see DayBarsOf), each from the least to the most players saw in them.
// Every step, piece of the band and bar has a title, which a browser shows under the pointer:
// the values and when.
struct SeenLine {
  std::string svg;
  bool has_moments = false;
  std::int64_t days_per_bar = 0;  // 0 for the step line
};

SeenLine DrawSeenLine(const ChartRecord& record, const ChartPlot& plot);

}  // namespace devserver::record
