#include "devserver/record/chart_value_axis.h"

#include "devserver/record/policy_schedule.h"

#include <algorithm>
#include <map>
#include <set>

namespace devserver::record {
namespace {

constexpr double kStripHeight = 48;
constexpr double kBreakHeight = 18;  // between a strip and the main part
constexpr double kStripMargin = 8;   // above and below a strip's values
constexpr double kRowGap = 15;       // between two rows of a strip, room for a label each

// How long each value players saw stood, as far as the record tells: from a sample's last
// event to the next sample's first, and within a sample the value that stood longest there;
// the values of its moments stood for no time worth counting.
std::map<std::int32_t, std::int64_t> TimeAtEachValue(const ChartRecord& record,
                                                     std::int64_t end_ticks) {
  std::map<std::int32_t, std::int64_t> stood;
  std::int32_t before = record.StartDay();
  std::int64_t since = record.StartTicks();
  for (const ChartSeries::Sample& sample : record.SeenDays().samples) {
    stood[before] += std::max<std::int64_t>(0, sample.ticks - since);
    stood[sample.longest] += sample.longest_ticks;
    before = sample.last;
    since = sample.last_ticks;
  }
  stood[before] += std::max<std::int64_t>(0, end_ticks - since);
  return stood;
}

struct Range {
  std::int64_t least;
  std::int64_t most;
};

// The first value, in the order given, at which the time of the values so far passes `brief`.
template <typename It>
std::int64_t PastTheBrief(It first, It last, std::int64_t brief) {
  std::int64_t sum = 0;
  for (It it = first; it != last; ++it) {
    sum += it->second;
    if (sum > brief) return it->first;
  }
  return first->first;
}

Range Core(const ChartRecord& record, std::int64_t end_ticks) {
  const std::map<std::int32_t, std::int64_t> stood = TimeAtEachValue(record, end_ticks);
  std::int64_t total = 0;
  for (const auto& [value, ticks] : stood) total += ticks;
  const std::int64_t brief = total / ValueAxis::kBriefShare;
  Range core{PastTheBrief(stood.begin(), stood.end(), brief),
             PastTheBrief(stood.rbegin(), stood.rend(), brief)};
  if (core.least > core.most) core = {stood.begin()->first, stood.rbegin()->first};
  for (const auto& [writer, writes] : record.Writes()) {
    if (PolicySchedule::IntervalOf(writer) == 0) continue;
    for (const ChartSeries::Sample& sample : writes.samples) {
      core.least = std::min<std::int64_t>(core.least, sample.low);
      core.most = std::max<std::int64_t>(core.most, sample.high);
    }
  }
  return core;
}

// Every value seen or written: where the line and the marks go.
std::set<std::int32_t> ValuesOf(const ChartRecord& record) {
  std::set<std::int32_t> values = {record.StartDay()};
  auto take = [&values](const ChartSeries& series) {
    for (const ChartSeries::Sample& sample : series.samples) {
      values.insert({sample.low, sample.high, sample.last, sample.longest});
    }
  };
  take(record.SeenDays());
  for (const auto& [writer, writes] : record.Writes()) take(writes);
  return values;
}

ValueAxis::Part MainPart(double top, double bottom, std::int32_t least, std::int32_t most) {
  const double range = static_cast<double>(most) - least;
  const double pad = range == 0 ? 1 : std::max(range * 0.05, 0.5);
  return {top, bottom, least, most, least - pad, most + pad};
}

// `values` in order, least first. A few each on a row of their own, as tall as they need; more
// on one scale.
ValueAxis::Part StripPart(double top, const std::vector<std::int32_t>& values) {
  const std::int32_t least = values.front(), most = values.back();
  if (values.size() <= ValueAxis::kMaxStripRows) {
    const double height =
        std::max(kStripHeight, static_cast<double>(values.size() - 1) * kRowGap + 2 * kStripMargin);
    return {top, top + height, least, most, 0, 0, values};
  }
  const double range = static_cast<double>(most) - least;
  const double pad = range * kStripMargin / (kStripHeight - 2 * kStripMargin);
  return {top, top + kStripHeight, least, most, least - pad, most + pad};
}

}  // namespace

double ValueAxis::Part::Y(double value) const {
  if (rows.empty()) return bottom - (bottom - top) * (value - low) / (high - low);
  if (rows.size() == 1) return (top + bottom) / 2;
  const double step = (bottom - top - 2 * kStripMargin) / static_cast<double>(rows.size() - 1);
  // Between two rows for a value that is neither (none is drawn), at its rank otherwise.
  const auto next = std::lower_bound(rows.begin(), rows.end(), value);
  if (next == rows.begin()) return bottom - kStripMargin;
  if (next == rows.end()) return top + kStripMargin;
  const auto rank = static_cast<double>(next - rows.begin());
  const double share = (value - *(next - 1)) / (static_cast<double>(*next) - *(next - 1));
  return bottom - kStripMargin - step * (rank - 1 + share);
}

ValueAxis LayOutValueAxis(const ChartRecord& record, std::int64_t end_ticks, double top,
                          double height) {
  const Range core = Core(record, end_ticks);
  const std::int64_t reach = std::max(core.most - core.least, ValueAxis::kLeastReach);
  std::optional<Range> near;
  std::vector<std::int32_t> above, below;
  for (const std::int32_t value : ValuesOf(record)) {
    if (value > core.most + reach) {
      above.push_back(value);
    } else if (value < core.least - reach) {
      below.push_back(value);
    } else {
      near = near ? Range{std::min<std::int64_t>(near->least, value),
                          std::max<std::int64_t>(near->most, value)}
                  : Range{value, value};
    }
  }
  // The core's own values are near: there is always a main part.
  ValueAxis axis;
  double main_top = top, main_bottom = top + height;
  if (!above.empty()) {
    axis.above = StripPart(top, above);
    main_top = axis.above->bottom + kBreakHeight;
  }
  if (!below.empty()) {
    const ValueAxis::Part sized = StripPart(0, below);
    main_bottom -= sized.bottom + kBreakHeight;
    axis.below = StripPart(main_bottom + kBreakHeight, below);
  }
  axis.main = MainPart(main_top, main_bottom, static_cast<std::int32_t>(near->least),
                       static_cast<std::int32_t>(near->most));
  return axis;
}

}  // namespace devserver::record
