#pragma once

#include "devserver/record/chart_record.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace devserver::record {

// The chart of a run as one self-contained SVG document: the day number players see over local
// time as a step line, each writer's writes as marks in its own colour, the ticks with writes
// overwritten by another writer's as marks above the plot, local midnights and dates along the
// time axis, and a legend with the counts. Marks and labels that would overlap are thinned out;
// the line never is: where several steps fall on one pixel it runs through all their values
// there. From the record's start to `end_ticks`, in the process's time zone, which the title
// names as `zone` (empty: the system's).
std::string RenderChart(const ChartRecord& record, std::int64_t end_ticks, std::string_view zone);

}  // namespace devserver::record
