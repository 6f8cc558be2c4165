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

bool SameDate(const std::tm& a, const std::tm& b) {
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday;
}

}  // namespace

double ChartPlot::DaysPerColumn() const {
  constexpr double kDayTicks = 86'400.0 * platform::kTicksPerSecond;
  return static_cast<double>(end - start) / kDayTicks / (right - left);
}

std::string TooltipTime(std::int64_t ticks) {
  return text::FormatLocalTime(ticks) + " " + text::FormatUtcOffset(ticks);
}

// The date, the weekday and the offset once where both ends share them: titles are many.
std::string TooltipSpan(std::int64_t from, std::int64_t to, std::string_view joiner) {
  if (from == to) return TooltipTime(from);
  const auto first = text::LocalFields(from), last = text::LocalFields(to);
  const std::string offset = text::FormatUtcOffset(from);
  if (first && last && SameDate(*first, *last) && offset == text::FormatUtcOffset(to)) {
    return Put(*first, "%Y-%m-%d %H:%M:%S") + std::string(joiner) + Put(*last, "%H:%M:%S %A") +
           " " + offset;
  }
  return TooltipTime(from) + std::string(joiner) + TooltipTime(to);
}

std::string TooltipDays(std::int64_t from, std::int64_t to) {
  const auto first = text::LocalFields(from), last = text::LocalFields(std::max(from, to - 1));
  if (!first || !last) return "from " + TooltipTime(from) + " to " + TooltipTime(to);
  if (SameDate(*first, *last)) return "on " + Put(*first, "%Y-%m-%d %A");
  return "from " + Put(*first, "%Y-%m-%d %A") + " to " + Put(*last, "%Y-%m-%d %A");
}

}  // namespace devserver::record
