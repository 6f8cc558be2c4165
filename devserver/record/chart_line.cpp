#include "devserver/record/chart_line.h"

#include "devserver/record/chart_day_bars.h"
#include "devserver/text/xml_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <vector>

namespace devserver::record {
namespace {

constexpr double kLineWidth = 2.5;

// A pixel column of the line: every value players saw there, the one that stood longest, the
// one it ends on, and the instants of its first and its last event. `stood_out` is false where
// no value stood longest in more than a tie-break: many values each for moments.
struct Column {
  long index;
  std::int32_t low;
  std::int32_t high;
  std::int32_t longest;
  bool stood_out;
  std::int32_t last;
  std::int64_t first_ticks;
  std::int64_t last_ticks;
};

// Whether the value that stood longest in a column did so by more than a tie-break: it stood
// for half the time the record accounts for there, or it and one other for nearly all of it (a
// step from one value to the next, which either side of the column shows). Where the counter
// runs through a hundred values a second each, none does, and picking one per column would
// draw a comb of spikes that players never saw.
bool StoodOut(const std::map<std::int32_t, std::int64_t>& stood) {
  std::int64_t total = 0, first = 0, second = 0;
  for (const auto& [value, ticks] : stood) {
    total += ticks;
    if (ticks > first) {
      second = first;
      first = ticks;
    } else if (ticks > second) {
      second = ticks;
    }
  }
  return total == 0 || 2 * first >= total || 10 * (first + second) >= 9 * total;
}

// How long each value stood in each column: within a sample as the record credits it, and
// from a sample's last event to the next sample's first as far as it falls in the column.
std::vector<Column> SeenColumns(const ChartRecord& record, const ChartPlot& plot) {
  std::vector<Column> columns;
  const auto& samples = record.SeenDays().samples;
  std::int32_t before = record.StartDay();
  std::int64_t before_since = plot.start;
  for (std::size_t i = 0; i < samples.size();) {
    const long column = plot.ColumnOf(samples[i].ticks);
    const std::int64_t column_end = plot.ColumnStart(column + 1);
    Column at{column, before, before, before, true, before, samples[i].ticks, samples[i].ticks};
    std::map<std::int32_t, std::int64_t> stood;
    // A sample may straddle a column's edge by less than the resolution: nothing to count.
    stood[before] += std::max<std::int64_t>(
        0, samples[i].ticks - std::max(before_since, plot.ColumnStart(column)));
    for (; i < samples.size() && plot.ColumnOf(samples[i].ticks) == column; ++i) {
      const ChartSeries::Sample& sample = samples[i];
      at.low = std::min(at.low, sample.low);
      at.high = std::max(at.high, sample.high);
      stood[sample.longest] += sample.longest_ticks;
      const std::int64_t next = i + 1 < samples.size() ? samples[i + 1].ticks : plot.end;
      stood[sample.last] +=
          std::max<std::int64_t>(0, std::min(next, column_end) - sample.last_ticks);
      before = sample.last;
      before_since = sample.last_ticks;
    }
    at.longest = std::max_element(stood.begin(), stood.end(), [](const auto& a, const auto& b) {
                   return a.second < b.second;
                 })->first;
    at.stood_out = StoodOut(stood);
    at.last = before;
    at.last_ticks = before_since;
    columns.push_back(at);
  }
  return columns;
}

// A run of the step line at one value: from x0 across to x1, then up or down to the next.
// A step that is not `joined` starts afresh, with no rise or fall from the one before: after a
// column where no value stood out, or across a jump of the clock.
struct Step {
  double x0;
  double x1;
  std::int32_t value;
  std::int64_t from;
  std::int64_t to;
  bool joined = true;
};

// A piece of the light band: adjacent columns that went through the same values for moments.
struct Moments {
  long first;
  long last;
  std::int32_t low;
  std::int32_t high;
};

class StepLine {
 public:
  StepLine(const ChartRecord& record, const ChartPlot& plot) : plot_(plot) {
    steps_.push_back({plot.left, plot.right, record.StartDay(), plot.start, plot.end});
    const std::vector<Column> columns = SeenColumns(record, plot);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const Column& column = columns[i];
      const auto x = static_cast<double>(column.index);
      if (!column.stood_out) {
        GapAt(x, column);
        AddMoments(column);
        continue;
      }
      // Right after a gap, the line starts again at this column's value, not from the value the
      // gap's column happened to end on.
      if (Step& back = steps_.back(); !back.joined && back.x0 == x) {
        back.value = column.longest;
        back.from = column.first_ticks;
      }
      const std::int32_t before = steps_.back().value;
      StepTo(x, column.longest, column.first_ticks);
      std::int32_t low = std::min(before, column.longest), high = std::max(before, column.longest);
      // Where no change follows in the next column, the value it ended on stands from there.
      const bool next_adjacent = i + 1 < columns.size() && columns[i + 1].index == column.index + 1;
      if (column.last != column.longest && !next_adjacent) {
        StepTo(x + 1, column.last, column.last_ticks);
        low = std::min(low, column.last);
        high = std::max(high, column.last);
      }
      // Only what the line's own steps do not already show.
      if (column.low < low || column.high > high) AddMoments(column);
    }
    for (const ChartRecord::Jump& jump : record.Jumps()) BreakAt(jump);
  }

  std::string Svg() const {
    std::string svg;
    if (!moments_.empty()) {
      svg += fmt::format(R"(<g class="line moments" fill="{}">)", kMomentColour);
      for (const Moments& piece : moments_) svg += MomentsSvg(piece);
      svg += "</g>\n";
    }
    svg += fmt::format(
        R"(<g class="line" fill="none" stroke="{}" stroke-width="{}" stroke-linecap="square">)",
        kLineColour, kLineWidth);
    for (std::size_t i = 0; i < steps_.size(); ++i) {
      const Step& step = steps_[i];
      const bool rises = i + 1 < steps_.size() && steps_[i + 1].joined;
      // A gap's own column, which the next column's value took over, is nothing to draw.
      if (!step.joined && step.x1 <= step.x0 && !rises) continue;
      std::string d = fmt::format("M{:.1f} {:.1f}H{:.1f}", step.x0, plot_.Y(step.value), step.x1);
      if (rises) d += fmt::format("V{:.1f}", plot_.Y(steps_[i + 1].value));
      svg += fmt::format(R"(<path d="{}"><title>{}</title></path>)", d,
                         text::XmlText(fmt::format("day number {} from {}", step.value,
                                                   TooltipSpan(step.from, step.to, " to "))));
    }
    return svg + "</g>\n";
  }

  bool HasMoments() const { return !moments_.empty(); }

 private:
  void StepTo(double x, std::int32_t value, std::int64_t at) {
    if (value == steps_.back().value) return;
    steps_.back().x1 = x;
    steps_.back().to = at;
    steps_.push_back({x, plot_.right, value, at, plot_.end});
  }

  // No line in a column where no value stood out: the band there shows what players saw. The
  // value it ended on stands from the next column, unless that column draws its own.
  void GapAt(double x, const Column& column) {
    Step& back = steps_.back();
    if (!back.joined && back.x0 >= x) {
      back.x0 = x + 1;
      back.value = column.last;
      back.from = column.last_ticks;
      return;
    }
    back.x1 = x;
    back.to = column.first_ticks;
    steps_.push_back({x + 1, plot_.right, column.last, column.last_ticks, plot_.end, false});
  }

  // The clock jumped over [from, to): the step that stood across it stops at the jump and goes
  // on after it, with nothing drawn between.
  void BreakAt(const ChartRecord::Jump& jump) {
    const double x0 = plot_.X(jump.from), x1 = plot_.X(jump.to);
    for (std::size_t i = 0; i < steps_.size(); ++i) {
      Step& step = steps_[i];
      if (step.x0 > x0 || step.x1 < x1) continue;
      Step after = step;
      after.x0 = x1;
      after.from = jump.to;
      after.joined = false;
      step.x1 = x0;
      step.to = jump.from;
      steps_.insert(steps_.begin() + static_cast<std::ptrdiff_t>(i) + 1, after);
      return;
    }
  }

  void AddMoments(const Column& column) {
    if (!moments_.empty()) {
      Moments& piece = moments_.back();
      if (piece.last + 1 == column.index && piece.low == column.low && piece.high == column.high) {
        piece.last = column.index;
        return;
      }
    }
    moments_.push_back({column.index, column.index, column.low, column.high});
  }

  // As wide as a 1.2 px line at the middle of each of its columns would be.
  std::string MomentsSvg(const Moments& piece) const {
    const double top = plot_.Y(piece.high), bottom = plot_.Y(piece.low);
    const std::int64_t from = std::max(plot_.start, plot_.ColumnStart(piece.first));
    const std::int64_t to = std::min(plot_.end, plot_.ColumnStart(piece.last + 1));
    return fmt::format(
        R"(<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}"><title>{}</title></rect>)",
        static_cast<double>(piece.first) - 0.1, top,
        static_cast<double>(piece.last - piece.first) + 1.2, bottom - top,
        text::XmlText(fmt::format("players saw {} to {} for moments between {}", piece.low,
                                  piece.high, TooltipSpan(from, to, " and "))));
  }

  const ChartPlot& plot_;
  std::vector<Step> steps_;
  std::vector<Moments> moments_;
};

// A bar as drawn: whole pixels wide, so that each column shows one bar and no blend of two.
struct PixelBar {
  long x0;
  long x1;
  std::int32_t least;
  std::int32_t most;
  std::int64_t begin;
  std::int64_t end;
};

std::vector<PixelBar> PixelBars(const std::vector<DayBar>& bars, const ChartPlot& plot) {
  std::vector<PixelBar> drawn;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    DayBar bar = bars[i];
    long x0 = std::lround(plot.X(bar.begin)), x1 = std::lround(plot.X(bar.end));
    // Narrower than a pixel (the run's first hours, a day the zone cut short): it joins the next.
    while (x1 <= x0 && i + 1 < bars.size()) {
      const DayBar& next = bars[++i];
      bar = {bar.begin, next.end, std::min(bar.least, next.least), std::max(bar.most, next.most)};
      x1 = std::lround(plot.X(bar.end));
    }
    x1 = std::max(x1, x0 + 1);
    // Neighbours of the same values are one bar.
    if (!drawn.empty() && drawn.back().x1 == x0 && drawn.back().least == bar.least &&
        drawn.back().most == bar.most) {
      drawn.back().x1 = x1;
      drawn.back().end = bar.end;
    } else {
      drawn.push_back({x0, x1, bar.least, bar.most, bar.begin, bar.end});
    }
  }
  return drawn;
}

std::string BarsSvg(const std::vector<PixelBar>& bars, const ChartPlot& plot) {
  std::string svg = fmt::format(R"(<g class="line" fill="{}">)", kLineColour);
  for (const PixelBar& bar : bars) {
    const double top = plot.Y(bar.most) - kLineWidth / 2;
    const double bottom = plot.Y(bar.least) + kLineWidth / 2;
    const std::string values =
        bar.least == bar.most ? fmt::format("day number {}", bar.least)
                              : fmt::format("least {}, most {} players saw", bar.least, bar.most);
    svg += fmt::format(
        R"(<rect x="{}" y="{:.1f}" width="{}" height="{:.1f}"><title>{}</title></rect>)", bar.x0,
        top, bar.x1 - bar.x0, bottom - top,
        text::XmlText(values + " " + TooltipDays(bar.begin, bar.end)));
  }
  return svg + "</g>\n";
}

}  // namespace

SeenLine DrawSeenLine(const ChartRecord& record, const ChartPlot& plot) {
  SeenLine line;
  if (plot.DaysPerColumn() > 1) {
    line.days_per_bar = DaysPerBar(record, plot.DaysPerColumn());
    line.svg = BarsSvg(PixelBars(DayBarsOf(record, plot.end, line.days_per_bar), plot), plot);
    return line;
  }
  const StepLine steps(record, plot);
  line.svg = steps.Svg();
  line.has_moments = steps.HasMoments();
  return line;
}

}  // namespace devserver::record
