/*
 * Turns spans of time into the wording of a chart's titles, shortening what both ends share, and
 * works out how much time one pixel column covers.
 */
#include "devserver/record/chart_plot.h"

#include "devserver/text/local_time_text.h"
#include "platform/wall_clock.h"

#include <iomanip>
#include <sstream>

namespace devserver::record {
namespace {

std::string Put(const std::tm& fields, const char* format) {
  std::ostringstream out;
  out << std::put_time(&fields, format);
  return out.str();
}

}  // namespace

double ChartPlot::DaysPerColumn() const {
  constexpr double kDayTicks = 86'400.0 * platform::kTicksPerSecond;
  // A plot 600 pixels wide over 30 days gives 0.05.
  return static_cast<double>(end - start) / kDayTicks / (right - left);
}

// The date, the weekday and the offset once where both ends share them: titles are many.
std::string TooltipSpan(std::int64_t from, std::int64_t to, std::string_view joiner) {
  if (from == to) return text::FormatLocalInstant(from);
  const auto first = text::LocalFields(from), last = text::LocalFields(to);
  const std::string offset = text::FormatUtcOffset(from);
  // Where the clocks change within the day the offsets differ, so both ends are written in full,
  // as they are when either has no local fields.
  if (first && last && text::SameLocalDate(*first, *last) && offset == text::FormatUtcOffset(to)) {
    return Put(*first, "%Y-%m-%d %H:%M:%S") + std::string(joiner) + Put(*last, "%H:%M:%S %A") +
           " " + offset;
  }
  return text::FormatLocalInstant(from) + std::string(joiner) + text::FormatLocalInstant(to);
}

std::string TooltipDays(std::int64_t from, std::int64_t to) {
  // The span excludes `to`, so one ending at midnight must not name the day that begins there; the
  // max keeps an empty span on the day of `from`.
  const auto first = text::LocalFields(from), last = text::LocalFields(std::max(from, to - 1));
  if (!first || !last)
    return "from " + text::FormatLocalInstant(from) + " to " + text::FormatLocalInstant(to);
  if (text::SameLocalDate(*first, *last)) return "on " + Put(*first, "%Y-%m-%d %A");
  return "from " + Put(*first, "%Y-%m-%d %A") + " to " + Put(*last, "%Y-%m-%d %A");
}

}  // namespace devserver::record
