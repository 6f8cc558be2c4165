#include "devserver/record/chart.h"

#include "devserver/record/chart_time_axis.h"
#include "devserver/text/local_time_text.h"
#include "devserver/text/xml_text.h"
#include "platform/wall_clock.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <utility>

namespace devserver::record {
namespace {

constexpr double kWidth = 1200;
constexpr double kPlotTop = 84;
constexpr double kPlotHeight = 340;
constexpr double kPlotRight = kWidth - 28;
constexpr double kRowHeight = 16;
constexpr double kMarkRadius = 3.5;
constexpr double kMarkSpacing = 6;  // between two marks of a writer at one height

constexpr const char* kLineColour = "#1f3d99";
constexpr const char* kMomentColour = "#8fa8e8";
constexpr const char* kOverwriteColour = "#d62728";
// The policies, the game and the console keep their colours from chart to chart.
constexpr std::array<std::pair<const char*, const char*>, 7> kWriterColours = {{
    {"game", "#8c8c8c"},
    {"forceday", "#ff7f0e"},
    {"forceweekday", "#2ca02c"},
    {"resetdays", "#9467bd"},
    {"forcemonthday", "#17becf"},
    {"console", "#e377c2"},
    {"rcon", "#8c564b"},
}};
constexpr std::array<const char*, 6> kOtherColours = {"#bcbd22", "#7f7fff", "#ff9896",
                                                      "#006d5b", "#c49c94", "#5a5a00"};

const char* WriterColour(const std::string& writer, std::size_t& others) {
  for (const auto& [name, colour] : kWriterColours) {
    if (writer == name) return colour;
  }
  return kOtherColours[others++ % kOtherColours.size()];
}

std::string Count(std::int64_t n, const char* one, const char* many) {
  std::string digits = fmt::format("{}", n);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits + " " + (n == 1 ? one : many);
}

std::string SpanText(std::int64_t ticks) {
  const double hours = static_cast<double>(ticks) / platform::kTicksPerSecond / 3600;
  if (hours >= 48) return fmt::format("{:.6g} days", hours / 24);
  if (hours >= 2) return fmt::format("{:.6g} hours", hours);
  return fmt::format("{:.6g} minutes", hours * 60);
}

// Multiples of 1, 2 or 5 times a power of ten, at least 1, about `count` of them over the range.
std::int64_t TickStep(double range, double count) {
  const double raw = std::max(range / count, 1.0);
  std::int64_t power = 1;
  while (static_cast<double>(power) * 10 <= raw) power *= 10;
  for (const std::int64_t factor : {1, 2, 5, 10}) {
    if (static_cast<double>(power * factor) >= raw) return power * factor;
  }
  return power * 10;
}

class Chart {
 public:
  Chart(const ChartRecord& record, std::int64_t end_ticks, std::string_view zone)
      : record_(record),
        start_(record.StartTicks()),
        end_(std::max(end_ticks, record.StartTicks() + 1)),
        zone_(zone.empty() ? std::string("the system's time zone (TZ unset)") : std::string(zone)) {
    FindValueRange();
    std::size_t others = 0;
    for (const auto& [writer, writes] : record_.Writes()) {
      colours_[writer] = WriterColour(writer, others);
    }
    left_ = std::max({64.0, LabelWidth(fmt::format("{}", low_)) + 40,
                      LabelWidth(fmt::format("{}", high_)) + 40});
    axis_ = LayOutTimeAxis(start_, end_, left_, kPlotRight - left_);
  }

  std::string Render() {
    Heading();
    ValueAxis();
    TimeLines();
    WriterMarks();
    SeenLine();
    OverwriteMarks();
    TimeLabels();
    const std::string body = std::exchange(out_, {});
    const std::string legend = Legend(Bottom() + kRowHeight * axis_.rows + 34);
    const double height = legend_bottom_ + 14;
    Put(R"(<svg xmlns="http://www.w3.org/2000/svg" width="{0:.0f}" height="{1:.0f}" )"
        R"(viewBox="0 0 {0:.0f} {1:.0f}" )"
        R"(font-family="DejaVu Sans, Verdana, sans-serif" font-size="12">)"
        "\n",
        kWidth, height);
    Put("<title>{}</title>\n", text::XmlText(Title() + ", " + Span()));
    Put(R"(<rect width="{:.0f}" height="{:.0f}" fill="#ffffff"/>)"
        "\n",
        kWidth, height);
    return out_ + body + legend + "</svg>\n";
  }

 private:
  template <typename... Args>
  void Put(fmt::format_string<Args...> format, Args&&... args) {
    fmt::format_to(std::back_inserter(out_), format, std::forward<Args>(args)...);
  }

  double Bottom() const { return kPlotTop + kPlotHeight; }
  double X(std::int64_t ticks) const {
    return left_ + (kPlotRight - left_) * static_cast<double>(ticks - start_) /
                       static_cast<double>(end_ - start_);
  }
  double Y(double day) const {
    return Bottom() - kPlotHeight * (day - value_low_) / (value_high_ - value_low_);
  }

  std::string Title() const { return "Day number players see, " + zone_; }
  std::string Span() const {
    return fmt::format("{} {} to {} {} ({})", text::FormatLocalTime(start_),
                       text::FormatUtcOffset(start_), text::FormatLocalTime(end_),
                       text::FormatUtcOffset(end_), SpanText(end_ - start_));
  }

  // Every value seen or written, with room above and below.
  void FindValueRange() {
    low_ = high_ = record_.StartDay();
    auto take = [this](const ChartSeries& series) {
      for (const ChartSeries::Sample& sample : series.samples) {
        low_ = std::min<std::int64_t>(low_, sample.low);
        high_ = std::max<std::int64_t>(high_, sample.high);
      }
    };
    take(record_.SeenDays());
    for (const auto& [writer, writes] : record_.Writes()) take(writes);
    const double range = static_cast<double>(high_ - low_);
    const double pad = range == 0 ? 1 : std::max(range * 0.05, 0.5);
    value_low_ = static_cast<double>(low_) - pad;
    value_high_ = static_cast<double>(high_) + pad;
  }

  void Heading() {
    Put(R"(<text x="{}" y="30" font-size="18" font-weight="bold">{}</text>)"
        "\n",
        left_, text::XmlText(Title()));
    Put(R"(<text x="{}" y="52" font-size="13" fill="#333333">{}</text>)"
        "\n",
        left_, text::XmlText(Span()));
  }

  void ValueAxis() {
    const std::int64_t step = TickStep(value_high_ - value_low_, kPlotHeight / 40);
    auto first = static_cast<std::int64_t>(std::ceil(value_low_ / static_cast<double>(step)));
    Put(R"(<g stroke="#e8e8e8" stroke-width="1">)");
    for (std::int64_t n = first; static_cast<double>(n * step) <= value_high_; ++n) {
      Put(R"(<line x1="{:.1f}" x2="{:.1f}" y1="{y:.1f}" y2="{y:.1f}"/>)", left_, kPlotRight,
          fmt::arg("y", Y(static_cast<double>(n * step))));
    }
    Put("</g>\n<g text-anchor=\"end\" fill=\"#333333\">");
    for (std::int64_t n = first; static_cast<double>(n * step) <= value_high_; ++n) {
      Put(R"(<text x="{:.1f}" y="{:.1f}">{}</text>)", left_ - 6,
          Y(static_cast<double>(n * step)) + 4, n * step);
    }
    Put("</g>\n");
    Put(R"svg(<text transform="translate(16 {:.1f}) rotate(-90)" text-anchor="middle" )svg"
        R"(fill="#333333">day number</text>)"
        "\n",
        kPlotTop + kPlotHeight / 2);
    Put(R"(<rect x="{:.1f}" y="{}" width="{:.1f}" height="{}" fill="none" stroke="#888888"/>)"
        "\n",
        left_, kPlotTop, kPlotRight - left_, kPlotHeight);
  }

  void TimeLines() {
    for (const TimeAxis::Line& line : axis_.lines) {
      const char* style = line.kind == TimeAxis::Kind::kTimeOfDay ? R"(stroke="#eeeeee")"
                          : line.kind == TimeAxis::Kind::kMidnight
                              ? R"(stroke="#c8c8c8")"
                              : R"(stroke="#909090" stroke-width="1.5")";
      Put(R"(<line x1="{x:.1f}" x2="{x:.1f}" y1="{}" y2="{:.1f}" {}/>)"
          "\n",
          kPlotTop, Bottom() + 4, style, fmt::arg("x", line.x));
    }
  }

  void TimeLabels() {
    Put(R"(<g text-anchor="middle" fill="#333333">)");
    for (const TimeAxis::Label& label : axis_.labels) {
      Put(R"(<text x="{:.1f}" y="{:.1f}">{}</text>)", label.x,
          Bottom() + 18 + kRowHeight * label.row, text::XmlText(label.text));
    }
    Put("</g>\n");
  }

  // Marks at the values written, one per spot: a mark close after another of its writer at the
  // same height adds nothing to see.
  void WriterMarks() {
    for (const auto& [writer, writes] : record_.Writes()) {
      Put(R"(<g fill="{}" fill-opacity="0.85">)", colours_.at(writer));
      std::map<long, double> last_at_height;
      for (const ChartSeries::Sample& sample : writes.samples) {
        for (const std::int32_t day : {sample.low, sample.high}) {
          const double x = X(sample.ticks), y = Y(day);
          const auto seen = last_at_height.find(std::lround(y / kMarkSpacing));
          if (seen != last_at_height.end() && x - seen->second < kMarkSpacing) continue;
          last_at_height[std::lround(y / kMarkSpacing)] = x;
          Put(R"(<circle cx="{:.1f}" cy="{:.1f}" r="{}"/>)", x, y, kMarkRadius);
          if (sample.low == sample.high) break;
        }
      }
      Put("</g>\n");
    }
  }

  // A pixel column of the line: every value players saw there, the one that stood longest, and
  // the one it ends on.
  struct Column {
    long index;
    std::int32_t low;
    std::int32_t high;
    std::int32_t longest;
    std::int32_t last;
  };

  long ColumnOf(std::int64_t ticks) const { return std::lround(std::floor(X(ticks))); }
  std::int64_t ColumnStart(long column) const {
    return start_ + static_cast<std::int64_t>(
                        std::ceil((static_cast<double>(column) - left_) / (kPlotRight - left_) *
                                  static_cast<double>(end_ - start_)));
  }

  // How long each value stood in each column: within a sample as the record credits it, and
  // from a sample's last event to the next sample's first as far as it falls in the column.
  std::vector<Column> SeenColumns() const {
    std::vector<Column> columns;
    const auto& samples = record_.SeenDays().samples;
    std::int32_t before = record_.StartDay();
    std::int64_t before_since = start_;
    for (std::size_t i = 0; i < samples.size();) {
      const long column = ColumnOf(samples[i].ticks);
      const std::int64_t column_end = ColumnStart(column + 1);
      Column at{column, before, before, before, before};
      std::map<std::int32_t, std::int64_t> stood;
      // A sample may straddle a column's edge by less than the resolution: nothing to count.
      stood[before] +=
          std::max<std::int64_t>(0, samples[i].ticks - std::max(before_since, ColumnStart(column)));
      for (; i < samples.size() && ColumnOf(samples[i].ticks) == column; ++i) {
        const ChartSeries::Sample& sample = samples[i];
        at.low = std::min(at.low, sample.low);
        at.high = std::max(at.high, sample.high);
        stood[sample.longest] += sample.longest_ticks;
        const std::int64_t next = i + 1 < samples.size() ? samples[i + 1].ticks : end_;
        stood[sample.last] +=
            std::max<std::int64_t>(0, std::min(next, column_end) - sample.last_ticks);
        before = sample.last;
        before_since = sample.last_ticks;
      }
      at.longest = std::max_element(stood.begin(), stood.end(), [](const auto& a, const auto& b) {
                     return a.second < b.second;
                   })->first;
      at.last = before;
      columns.push_back(at);
    }
    return columns;
  }

  // The value that stood longest at each pixel, and, thinner and lighter, the values it went
  // through there for moments: a step line that keeps every step's shape at any scale.
  void SeenLine() {
    const std::vector<Column> columns = SeenColumns();
    std::string line = fmt::format("M{:.1f} {:.1f}", left_, Y(record_.StartDay()));
    std::string moments;
    std::int32_t drawn = record_.StartDay();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const Column& column = columns[i];
      const auto x = static_cast<double>(column.index);
      std::int32_t low = std::min(drawn, column.longest), high = std::max(drawn, column.longest);
      line += fmt::format("H{:.1f}V{:.1f}", x, Y(column.longest));
      drawn = column.longest;
      // Where no change follows in the next column, the value it ended on stands from there.
      const bool next_adjacent = i + 1 < columns.size() && columns[i + 1].index == column.index + 1;
      if (column.last != drawn && !next_adjacent) {
        line += fmt::format("H{:.1f}V{:.1f}", x + 1, Y(column.last));
        low = std::min(low, column.last);
        high = std::max(high, column.last);
        drawn = column.last;
      }
      // Only what the line's own steps do not already show.
      if (column.low < low || column.high > high) {
        moments += fmt::format("M{:.1f} {:.1f}V{:.1f}", x + 0.5, Y(column.high), Y(column.low));
      }
    }
    has_moments_ = !moments.empty();
    if (has_moments_) {
      Put(R"(<path fill="none" stroke="{}" stroke-width="1.2" d="{}"/>)"
          "\n",
          kMomentColour, moments);
    }
    Put(R"(<path fill="none" stroke="{}" stroke-width="2.5" stroke-linejoin="round" d="{}H{:.1f}"/>)"
        "\n",
        kLineColour, line, kPlotRight);
  }

  void OverwriteMarks() {
    const auto& samples = record_.Overwrites().samples;
    if (samples.empty()) return;
    Put(R"(<g fill="{}">)", kOverwriteColour);
    double last = -kWidth;
    for (const ChartSeries::Sample& sample : samples) {
      const double x = X(sample.ticks);
      if (x - last < kMarkSpacing + 2) continue;
      last = x;
      Put(R"(<path d="M{:.1f} {:.1f}h8l-4 7z"/>)", x - 4, kPlotTop - 10);
    }
    Put("</g>\n");
  }

  // Entries from left to right, on as many rows as they need; a swatch is drawn at its x, y.
  std::string Legend(double top) {
    std::string legend = "<g fill=\"#222222\">";
    double x = left_, y = top;
    auto entry = [&](const std::function<std::string(double, double)>& swatch,
                     const std::string& text) {
      const double width = 30 + LabelWidth(text) + 24;
      if (x > left_ && x + width > kPlotRight) {
        x = left_;
        y += 20;
      }
      legend += swatch(x, y);
      legend += fmt::format(R"(<text x="{:.1f}" y="{:.1f}">{}</text>)", x + 30, y + 4,
                            text::XmlText(text));
      x += width;
    };
    entry(
        [](double sx, double sy) {
          return fmt::format(R"(<path d="M{:.1f} {:.1f}h24" stroke="{}" stroke-width="3"/>)", sx,
                             sy, kLineColour);
        },
        "day number players see: " + Count(record_.SeenDays().events, "change", "changes"));
    if (has_moments_) {
      entry(
          [](double sx, double sy) {
            return fmt::format(R"(<path d="M{:.1f} {:.1f}h24" stroke="{}" stroke-width="3"/>)", sx,
                               sy, kMomentColour);
          },
          "values it took for moments");
    }
    for (const auto& [writer, writes] : record_.Writes()) {
      const char* colour = colours_.at(writer);
      entry(
          [colour](double sx, double sy) {
            return fmt::format(R"(<circle cx="{:.1f}" cy="{:.1f}" r="5" fill="{}"/>)", sx + 12, sy,
                               colour);
          },
          writer + ": " + Count(writes.events, "write", "writes"));
    }
    if (record_.Overwrites().events > 0) {
      entry(
          [](double sx, double sy) {
            return fmt::format(R"(<path d="M{:.1f} {:.1f}h10l-5 8z" fill="{}"/>)", sx + 7, sy - 4,
                               kOverwriteColour);
          },
          "a write overwritten by another writer's in the same tick: " +
              Count(record_.Overwrites().events, "tick", "ticks"));
    }
    legend_bottom_ = y + 8;
    return legend + "</g>\n";
  }

  const ChartRecord& record_;
  std::int64_t start_;
  std::int64_t end_;
  std::string zone_;
  std::int64_t low_ = 0;
  std::int64_t high_ = 0;
  double value_low_ = 0;
  double value_high_ = 1;
  double left_ = 64;
  double legend_bottom_ = 0;
  bool has_moments_ = false;
  TimeAxis axis_;
  std::map<std::string, const char*> colours_;
  std::string out_;
};

}  // namespace

std::string RenderChart(const ChartRecord& record, std::int64_t end_ticks, std::string_view zone) {
  return Chart(record, end_ticks, zone).Render();
}

}  // namespace devserver::record
