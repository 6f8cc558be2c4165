#pragma once

#include "devserver/record/chart_record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devserver::record {

// The chart of a run as one self-contained SVG document: the day number players see over local
// time (see DrawSeenLine), each writer's writes as marks in its own colour, the ticks with
// writes overwritten by another writer's as marks above the plot, local midnights and dates
// along the time axis, and a legend with the counts. Values far from the rest of the run stand
// on a strip of their own past a break in the value axis (see LayOutValueAxis). The console's
// and RCON's marks come after the line in the document, so that they are drawn over it. Marks
// and labels that would overlap are thinned out; the line never is. Each mark, step and bar
// has a title, which a browser shows under the pointer. From the record's start to
// `end_ticks`, in the process's time zone, which the title names as `zone` (empty: the
// system's).
// What the chart tells of the run beside its record, when known: the game's day length, in the
// subtitle, and resetdays' limit (the lowest day number at which it writes), drawn as a line.
struct ChartRun {
  std::optional<std::int64_t> game_day_ticks;
  std::optional<std::int32_t> reset_limit;
};

std::string RenderChart(const ChartRecord& record, std::int64_t end_ticks, std::string_view zone,
                        const ChartRun& run = {});

}  // namespace devserver::record
