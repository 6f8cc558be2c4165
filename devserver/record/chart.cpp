/*
 * Draws the day number over time, and the writes to it, as one SVG returned in a string. The Chart
 * constructor settles the layout in a fixed order, since the left margin depends on the value
 * labels and the time axis on the left margin. Render then appends layer after layer to out_
 * through Put, later layers covering earlier ones. The legend is laid out after the body and the
 * svg header written last, because the legend's rows decide the picture's height. Writer names and
 * the zone are escaped with XmlText where they enter the markup.
 */
#include "devserver/record/chart.h"

#include "devserver/record/chart_line.h"
#include "devserver/record/chart_plot.h"
#include "devserver/record/chart_time_axis.h"
#include "devserver/record/chart_value_axis.h"
#include "devserver/record/day_write.h"
#include "devserver/record/summary_columns.h"
#include "devserver/text/duration_text.h"
#include "devserver/text/local_time_text.h"
#include "devserver/text/xml_text.h"
#include "horolane/policies.h"
#include "platform/wall_clock.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace devserver::record {
namespace {

// Lengths here are in the units of the SVG's viewBox, with y growing downwards: the plot spans y
// 84 to 424 and ends at x 1172.
constexpr double kWidth = 1200;
constexpr double kPlotTop = 84;
constexpr double kPlotHeight = 340;
constexpr double kPlotRight = kWidth - 28;
constexpr double kRowHeight = 16;
constexpr double kMarkRadius = 3.5;
constexpr double kMarkSpacing = 6;  // between two marks of a writer at one height

constexpr const char* kOverwriteColour = "#d62728";
// The policies, the game and the console keep their colours from chart to chart: the game's
// and the commands' by name, the plugin's policies by their place in its table, and any other
// writer one of the rest.
constexpr std::array<std::pair<const char*, const char*>, 3> kWriterColours = {{
    {kGameWriter, "#8c8c8c"},
    {kConsoleWriter, "#e377c2"},
    {kRconWriter, "#8c564b"},
}};
// Matched by index with horolane::kPolicies, so reordering that table changes the colours. A
// policy past the fourth gets one of kOtherColours.
constexpr std::array<const char*, 4> kPolicyColours = {"#ff7f0e", "#2ca02c", "#9467bd", "#17becf"};
constexpr std::array<const char*, 6> kOtherColours = {"#bcbd22", "#7f7fff", "#ff9896",
                                                      "#006d5b", "#c49c94", "#5a5a00"};

// `others` counts the writers that took a colour from the last table. The caller keeps it across
// calls so that each such writer gets the next one; the seventh starts again at the first.
const char* WriterColour(const std::string& writer, std::size_t& others) {
  for (const auto& [name, colour] : kWriterColours) {
    if (writer == name) return colour;
  }
  for (std::size_t i = 0; i < horolane::kPolicies.size() && i < kPolicyColours.size(); ++i) {
    if (writer == horolane::kPolicies[i].id) return kPolicyColours[i];
  }
  return kOtherColours[others++ % kOtherColours.size()];
}

// Groups the digits in threes from the right: for 1234567 the commas go in at 4 and then at 1,
// giving 1,234,567. Working backwards keeps the positions still to come unshifted.
std::string Count(std::int64_t n, const char* one, const char* many) {
  std::string digits = fmt::format("{}", n);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits + " " + (n == 1 ? one : many);
}

// The unit changes at two of the larger one, so 90 minutes stays in minutes, 36 hours stays in
// hours and 72 hours becomes 3 days.
std::string SpanText(std::int64_t ticks) {
  const double hours = static_cast<double>(ticks) / platform::kTicksPerSecond / 3600;
  if (hours >= 48) return fmt::format("{:.6g} days", hours / 24);
  if (hours >= 2) return fmt::format("{:.6g} hours", hours);
  return fmt::format("{:.6g} minutes", hours * 60);
}

// Multiples of 1, 2 or 5 times a power of ten, at least 1, about `count` of them over the range.
std::int64_t TickStep(double range, double count) {
  // A range of 300 with a count of 8 gives raw 37.5 and power 10; 10 and 20 are too small, so the
  // step is 50. The floor of 1 keeps the step whole, as day numbers are.
  const double raw = std::max(range / count, 1.0);
  std::int64_t power = 1;
  while (static_cast<double>(power) * 10 <= raw) power *= 10;
  // The factor 10 serves a raw step above five powers: 70 has power 10 and goes up to 100.
  for (const std::int64_t factor : {1, 2, 5, 10}) {
    if (static_cast<double>(power * factor) >= raw) return power * factor;
  }
  return power * 10;
}

// Good for one Render: that call leaves the header's text in out_, and a second would put it into
// the new body.
class Chart {
 public:
  Chart(const ChartRecord& record, std::int64_t end_ticks, std::string_view zone,
        const ChartRun& run)
      : record_(record),
        zone_(zone.empty() ? std::string("the system's time zone (TZ unset)") : std::string(zone)),
        reset_limit_(run.reset_limit),
        game_day_(run.game_day_ticks ? "; the game's day " + GameDayText(*run.game_day_ticks)
                                     : "") {
    // At least one tick long, even when end_ticks is at or before the record's start, so the time
    // axis has a range to spread over the width.
    const std::int64_t start = record.StartTicks(), end = std::max(end_ticks, start + 1);
    ValueAxis values = LayOutValueAxis(record, end, kPlotTop, kPlotHeight);
    // One counter for the whole loop, so writers without a fixed colour take different ones in the
    // order Writes() gives them. The marks and the legend both read the result from colours_.
    std::size_t others = 0;
    for (const auto& [writer, writes] : record_.Writes()) {
      colours_[writer] = WriterColour(writer, others);
    }
    // The labels end 6 left of the plot and the turned axis title stands at x 16, so the widest
    // label gets 40 more than its own width. With short labels the margin stays at 64.
    double left = 64;
    for (const ValueAxis::Part* part : Parts(values)) {
      for (const std::int32_t value : Labelled(*part)) {
        left = std::max(left, LabelWidth(fmt::format("{}", value)) + 40);
      }
    }
    // `values` is moved from here, so the label widths above have to be measured first.
    plot_ = {start, end, left, kPlotRight, std::move(values)};
    axis_ = LayOutTimeAxis(start, end, left, kPlotRight - left);
  }

  // The order of the calls is the stacking order. Breaks comes after the time lines and the clock
  // jumps because its white boxes must cover them in the gaps, and the reset limit and the marks
  // come after the boxes so as not to be wiped out.
  std::string Render() {
    Heading();
    DrawValueAxis();
    TimeLines();
    ClockJumps();
    Breaks();
    ResetLimit();
    WriterMarks(false);
    const SeenLine line = DrawSeenLine(record_, plot_);
    out_ += line.svg;
    // What an administrator did by hand is what a reader looks for first: never under the line.
    WriterMarks(true);
    OverwriteMarks();
    TimeLabels();
    // The body is set aside and out_ emptied, so that the header can be written with Put once the
    // height is known and still be joined in front.
    const std::string body = std::exchange(out_, {});
    // Starts 34 below the rows of time labels: with two rows that is 424 + 32 + 34 = 490. Legend
    // sets legend_bottom_, so the height has to be read after this call.
    const std::string legend = Legend(line, Bottom() + kRowHeight * axis_.rows + 34);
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
  // Appends to out_ just as formatted, with no escaping: callers pass free text through XmlText
  // first.
  template <typename... Args>
  void Put(fmt::format_string<Args...> format, Args&&... args) {
    fmt::format_to(std::back_inserter(out_), format, std::forward<Args>(args)...);
  }

  // The pointers lead into `values` and hold only while it stays in place. The main part comes
  // first; the strips follow where there are any.
  static std::vector<const ValueAxis::Part*> Parts(const ValueAxis& values) {
    std::vector<const ValueAxis::Part*> parts = {&values.main};
    if (values.above) parts.push_back(&*values.above);
    if (values.below) parts.push_back(&*values.below);
    return parts;
  }

  // The values a strip labels: each of its rows, or the ends of its scale; the main part's
  // ends, for the room its labels take.
  static std::vector<std::int32_t> Labelled(const ValueAxis::Part& part) {
    // A strip with a single value gets one label, not the same one twice.
    if (!part.rows.empty()) return part.rows;
    if (part.least == part.most) return {part.least};
    return {part.least, part.most};
  }

  double Bottom() const { return kPlotTop + kPlotHeight; }
  double Left() const { return plot_.left; }

  std::string Title() const { return "Day number players see, " + zone_; }
  // The UTC offset is told at both ends because it can differ between them, as when summer time
  // starts within the span.
  std::string Span() const {
    return fmt::format("{} {} to {} {} ({})", text::FormatLocalTime(plot_.start),
                       text::FormatUtcOffset(plot_.start), text::FormatLocalTime(plot_.end),
                       text::FormatUtcOffset(plot_.end), SpanText(plot_.end - plot_.start));
  }

  void Heading() {
    Put(R"(<text x="{}" y="30" font-size="18" font-weight="bold">{}</text>)"
        "\n",
        Left(), text::XmlText(Title()));
    Put(R"(<text x="{}" y="52" font-size="13" fill="#333333">{}</text>)"
        "\n",
        Left(), text::XmlText(Span() + game_day_));
  }

  // Grid lines and labels at round values on the main part, at the least and the most on a
  // strip; each part framed, and a strip set off by the marks of a broken axis.
  void DrawValueAxis() {
    const ValueAxis::Part& main = plot_.values.main;
    // Aims at one grid line per 40 of height. A main part 340 high from 3 to 303 asks for 8.5
    // steps, raw 35.3, and gets a step of 50.
    const std::int64_t step = TickStep(main.high - main.low, (main.bottom - main.top) / 40);
    std::vector<std::pair<double, std::int64_t>> ticks;
    // Counts in whole steps from the first one at or above the low end: with low 3 and step 50, n
    // starts at 1 and the lines are at 50, 100 and so on. Multiplying n each time keeps the values
    // exact.
    for (auto n = static_cast<std::int64_t>(std::ceil(main.low / static_cast<double>(step)));
         static_cast<double>(n * step) <= main.high; ++n) {
      ticks.emplace_back(main.Y(static_cast<double>(n * step)), n * step);
    }
    // Strips skip the round steps and add their own labelled values to the same list, so one pass
    // draws all grid lines and another all labels.
    for (const ValueAxis::Part* strip : Parts(plot_.values)) {
      if (strip == &main) continue;
      for (const std::int32_t value : Labelled(*strip)) ticks.emplace_back(strip->Y(value), value);
    }
    Put(R"(<g stroke="#e8e8e8" stroke-width="1">)");
    for (const auto& [y, value] : ticks) {
      Put(R"(<line x1="{:.1f}" x2="{:.1f}" y1="{y:.1f}" y2="{y:.1f}"/>)", Left(), kPlotRight,
          fmt::arg("y", y));
    }
    Put("</g>\n<g text-anchor=\"end\" fill=\"#333333\">");
    for (const auto& [y, value] : ticks) {
      Put(R"(<text x="{:.1f}" y="{:.1f}">{}</text>)", Left() - 6, y + 4, value);
    }
    Put("</g>\n");
    // The raw string needs the svg delimiter because the text holds a closing parenthesis followed
    // by a quote, which would end a plain one.
    Put(R"svg(<text transform="translate(16 {:.1f}) rotate(-90)" text-anchor="middle" )svg"
        R"(fill="#333333">day number</text>)"
        "\n",
        kPlotTop + kPlotHeight / 2);
    // Framed after the grid lines, so that the frame is not crossed by their paler ends.
    for (const ValueAxis::Part* part : Parts(plot_.values)) {
      Put(R"(<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" fill="none" )"
          R"(stroke="#888888"/>)"
          "\n",
          Left(), part->top, kPlotRight - Left(), part->bottom - part->top);
    }
  }

  // The gaps between a strip and the main part, kept clear of the time's lines.
  void Breaks() {
    // The strip above ends where its gap begins, and the strip below starts where its gap ends; y
    // grows downwards, so the first argument is the smaller.
    const ValueAxis& values = plot_.values;
    if (values.above) Break(values.above->bottom, values.main.top, "above", *values.above);
    if (values.below) Break(values.main.bottom, values.below->top, "below", *values.below);
  }

  // A pair of slashes on each side of the gap, and what it is.
  void Break(double top, double bottom, const char* where, const ValueAxis::Part& strip) {
    const double middle = (top + bottom) / 2;
    // One short of the gap at top and bottom, to leave the frames of both parts whole, and half a
    // unit wider at each side for lines that lie on the plot's edge.
    Put(R"(<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" fill="#ffffff"/>)"
        "\n",
        Left() - 0.5, top + 1, kPlotRight - Left() + 1, bottom - top - 2);
    Put(R"(<g stroke="#555555" stroke-width="1.2">)");
    // Each slash rises from 5 left of the edge to 5 right of it, and the two of a pair are 5 apart
    // in height.
    for (const double x : {Left(), kPlotRight}) {
      for (const double dy : {-2.5, 2.5}) {
        Put(R"(<line x1="{:.1f}" y1="{:.1f}" x2="{:.1f}" y2="{:.1f}"/>)", x - 5, middle + dy + 3,
            x + 5, middle + dy - 3);
      }
    }
    Put("</g>\n");
    Put(R"(<text x="{:.1f}" y="{:.1f}" font-size="11" fill="#555555">broken axis: values far )"
        R"({} the rest, {}</text>)"
        "\n",
        Left() + 12, middle + 4, where,
        strip.rows.empty() ? "on a scale of their own" : "each on a row of its own");
  }

  // The lines run through the strips as well as the main part, and 4 past the bottom as ticks for
  // the labels.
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

  // The time the clock jumped over, hatched across the plot: the line stops at the jump and
  // goes on after it, and nothing was seen in between.
  void ClockJumps() {
    // The hatch pattern is defined only when there are jumps. The legend's swatch refers to the
    // same id, so its entry has to keep the same condition.
    if (record_.Jumps().empty()) return;
    Put(R"(<defs><pattern id="skipped" width="6" height="6" patternUnits="userSpaceOnUse" )"
        R"svg(patternTransform="rotate(45)"><rect width="6" height="6" fill="#f2f2f2"/>)svg"
        R"(<line x1="0" y1="0" x2="0" y2="6" stroke="#b0b0b0" stroke-width="2"/></pattern></defs>)"
        "\n");
    Put(R"(<g class="clock-jumps">)");
    for (const ChartRecord::Jump& jump : record_.Jumps()) {
      // At least 1 wide, so that a jump too short for the scale can still be seen.
      const double x0 = plot_.X(jump.from), x1 = std::max(plot_.X(jump.to), x0 + 1);
      const std::string label = "clock jumped " + text::FormatDuration(jump.to - jump.from);
      Put(R"svg(<rect x="{:.1f}" y="{}" width="{:.1f}" height="{}" fill="url(#skipped)">)svg"
          R"(<title>{}</title></rect>)",
          x0, kPlotTop, x1 - x0, kPlotHeight,
          text::XmlText(fmt::format("the clock jumped from {} to {}: nothing was seen between",
                                    text::FormatLocalInstant(jump.from),
                                    text::FormatLocalInstant(jump.to))));
      // The label is written only where it fits with 4 to spare on each side: one 100 wide needs a
      // band of 108. Narrower bands still tell the times in their tooltip.
      if (x1 - x0 >= LabelWidth(label) + 8) {
        Put(R"(<text x="{:.1f}" y="{:.1f}" text-anchor="middle" font-size="11" )"
            R"(fill="#555555">{}</text>)",
            (x0 + x1) / 2, kPlotTop + kPlotHeight / 2, text::XmlText(label));
      }
    }
    Put("</g>\n");
  }

  // resetdays writes once the day number is at or above its limit: a dashed line in its colour
  // there, where the plot reaches it, and in the legend in any case.
  void ResetLimit() {
    if (!reset_limit_) return;
    const double y = plot_.Y(*reset_limit_);
    if (!LimitOnThePlot()) return;
    Put(R"(<g class="reset-limit" stroke="{}" stroke-width="1.5" stroke-dasharray="6 4">)"
        R"(<line x1="{:.1f}" x2="{:.1f}" y1="{y:.1f}" y2="{y:.1f}"><title>{}</title></line></g>)"
        "\n",
        ResetColour(), Left(), kPlotRight,
        text::XmlText(
            fmt::format("resetdays' limit, {}: at or above it, resetdays writes", *reset_limit_)),
        fmt::arg("y", y));
  }

  // Whether the limit lies among the values a part of the plot draws (it is drawn at the value's
  // height, never out of its part).
  bool LimitOnThePlot() const {
    // Call only with reset_limit_ set. A part with rows has no scale between them, so there the
    // limit must equal one of the rows, which the binary search needs in ascending order;
    // elsewhere it must lie from low to high, both included.
    for (const ValueAxis::Part* part : Parts(plot_.values)) {
      if (!part->rows.empty()) {
        if (std::binary_search(part->rows.begin(), part->rows.end(), *reset_limit_)) return true;
      } else if (part->low <= *reset_limit_ && *reset_limit_ <= part->high) {
        return true;
      }
    }
    return false;
  }

  // Uses a counter of its own, so asking for this colour does not shift those handed to other
  // writers.
  static const char* ResetColour() {
    std::size_t others = 0;
    return WriterColour("resetdays", others);
  }

  // The first row's baseline is 18 below the plot, at y 442, and each further row is 16 lower.
  void TimeLabels() {
    Put(R"(<g text-anchor="middle" fill="#333333">)");
    for (const TimeAxis::Label& label : axis_.labels) {
      Put(R"(<text x="{:.1f}" y="{:.1f}">{}</text>)", label.x,
          Bottom() + 18 + kRowHeight * label.row, text::XmlText(label.text));
    }
    Put("</g>\n");
  }

  // Marks at the values written, one per spot: a mark close after another of its writer at the
  // same height adds nothing to see. The console's and RCON's (`by_hand`), or the others'.
  void WriterMarks(bool by_hand) {
    for (const auto& [writer, writes] : record_.Writes()) {
      if ((writer == kConsoleWriter || writer == kRconWriter) != by_hand) continue;
      // The lookup throws for a writer not in colours_, so the record must not gain writers
      // between construction and Render.
      Put(R"(<g class="writes" data-writer="{}" fill="{}" fill-opacity="0.85">)",
          text::XmlText(writer), colours_.at(writer));
      // The last x drawn in each band of height 6, started afresh for each writer so that one
      // writer's marks do not hide another's.
      std::map<long, double> last_at_height;
      for (const ChartSeries::Sample& sample : writes.samples) {
        // A sample may stand for several writes and keeps their lowest and highest day, so it
        // gives up to two marks; when both are equal the break below stops at one.
        for (const std::int32_t day : {sample.low, sample.high}) {
          const double x = plot_.X(sample.ticks), y = plot_.Y(day);
          const auto seen = last_at_height.find(std::lround(y / kMarkSpacing));
          // Measured from the last mark drawn, not the last one skipped: in one band, with x at
          // 100, 104 and 107, the second is left out and the third drawn. Otherwise a dense run
          // would shrink to its first mark.
          if (seen != last_at_height.end() && x - seen->second < kMarkSpacing) continue;
          last_at_height[std::lround(y / kMarkSpacing)] = x;
          Put(R"(<circle cx="{:.1f}" cy="{:.1f}" r="{}"><title>{}</title></circle>)", x, y,
              kMarkRadius, text::XmlText(WriteTitle(writer, day, sample)));
          if (sample.low == sample.high) break;
        }
      }
      Put("</g>\n");
    }
  }

  // A sample of several writes spans an instant no finer than the record's resolution.
  static std::string WriteTitle(const std::string& writer, std::int32_t day,
                                const ChartSeries::Sample& sample) {
    if (sample.ticks == sample.last_ticks) {
      return fmt::format("{} wrote {} at {}", writer, day, text::FormatLocalInstant(sample.ticks));
    }
    return fmt::format("{} wrote {} between {}", writer, day,
                       TooltipSpan(sample.ticks, sample.last_ticks, " and "));
  }

  void OverwriteMarks() {
    const auto& samples = record_.Overwrites().samples;
    if (samples.empty()) return;
    Put(R"(<g class="overwrites" fill="{}">)", kOverwriteColour);
    // Far enough to the left that the first mark passes the spacing test.
    double last = -kWidth;
    for (const ChartSeries::Sample& sample : samples) {
      const double x = plot_.X(sample.ticks);
      // The triangles are 8 wide and all at one height, so this spacing keeps them from
      // overlapping, and a single last x is enough.
      if (x - last < kMarkSpacing + 2) continue;
      last = x;
      // Points down, with its tip at y 81, just above the plot, where it covers none of the
      // writers' marks.
      Put(R"(<path d="M{:.1f} {:.1f}h8l-4 7z"><title>{}</title></path>)", x - 4, kPlotTop - 10,
          text::XmlText("a write overwritten by another writer's in the tick of " +
                        text::FormatLocalInstant(sample.ticks)));
    }
    Put("</g>\n");
  }

  // Entries from left to right, on as many rows as they need; a swatch is drawn at its x, y.
  std::string Legend(const SeenLine& line, double top) {
    // Built in a string of its own, not in out_, as it goes behind the body while out_ is about to
    // take the header.
    std::string legend = "<g fill=\"#222222\">";
    double x = Left(), y = top;
    auto entry = [&](const std::function<std::string(double, double)>& swatch,
                     const std::string& text) {
      // 30 for the swatch, then the text, then 24 before the next entry.
      const double width = 30 + LabelWidth(text) + 24;
      // Wraps before drawing. With the left edge at 64 and entries 500 wide, two fit and the third
      // would end at 1564, past 1172, so it starts a new row. An entry too long for any row stays
      // at the start of its row rather than leaving an empty one.
      if (x > Left() && x + width > kPlotRight) {
        x = Left();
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
    // The bar and moment entries follow what DrawSeenLine reports it drew, so the line has to be
    // drawn before the legend.
    if (line.days_per_bar > 0) {
      entry(
          [](double sx, double sy) {
            return fmt::format(R"(<rect x="{:.1f}" y="{:.1f}" width="3" height="14" fill="{}"/>)",
                               sx + 10, sy - 7, kLineColour);
          },
          fmt::format("each bar: the least to the most players saw in {} (each pixel column: "
                      "{:.3g} days)",
                      Count(line.days_per_bar, "local day", "local days"), plot_.DaysPerColumn()));
    }
    if (line.has_moments) {
      entry(
          [](double sx, double sy) {
            return fmt::format(R"(<path d="M{:.1f} {:.1f}h24" stroke="{}" stroke-width="3"/>)", sx,
                               sy, kMomentColour);
          },
          "values it took for moments");
    }
    // Counts the writes themselves, not the circles, which are thinned out and may stand for
    // several writes.
    for (const auto& [writer, writes] : record_.Writes()) {
      const char* colour = colours_.at(writer);
      entry(
          [colour](double sx, double sy) {
            return fmt::format(R"(<circle cx="{:.1f}" cy="{:.1f}" r="5" fill="{}"/>)", sx + 12, sy,
                               colour);
          },
          writer + ": " + Count(writes.events, "write", "writes"));
    }
    // Listed even when the limit is off the plot, with a note saying so, since ResetLimit then
    // draws nothing.
    if (reset_limit_) {
      entry(
          [](double sx, double sy) {
            return fmt::format(R"(<path d="M{:.1f} {:.1f}h24" stroke="{}" stroke-width="1.5" )"
                               R"(stroke-dasharray="6 4"/>)",
                               sx, sy, ResetColour());
          },
          fmt::format("resetdays' limit: {}{}", *reset_limit_,
                      LimitOnThePlot() ? "" : " (beyond the values drawn)"));
    }
    if (!record_.Jumps().empty()) {
      entry(
          [](double sx, double sy) {
            return fmt::format(R"(<rect x="{:.1f}" y="{:.1f}" width="24" height="12" )"
                               R"svg(fill="url(#skipped)" stroke="#b0b0b0"/>)svg",
                               sx, sy - 6);
          },
          "time the clock jumped over: " +
              Count(static_cast<std::int64_t>(record_.Jumps().size()), "jump", "jumps"));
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
    // y is that of the last row, so this leaves room for the lower half of its swatches and text.
    legend_bottom_ = y + 8;
    return legend + "</g>\n";
  }

  // Held by reference: the record must outlive the chart.
  const ChartRecord& record_;
  // A copy, so the caller's view need not last beyond the constructor.
  std::string zone_;
  std::optional<std::int32_t> reset_limit_;
  std::string game_day_;  // told after the span, when known
  ChartPlot plot_{};
  double legend_bottom_ = 0;
  TimeAxis axis_;
  // The pointers lead to the string literals of the colour tables, so there is nothing to free.
  std::map<std::string, const char*> colours_;
  std::string out_;
};

}  // namespace

// An empty zone is shown as the system's time zone; the limit and the game's day are told only
// when `run` has them.
std::string RenderChart(const ChartRecord& record, std::int64_t end_ticks, std::string_view zone,
                        const ChartRun& run) {
  return Chart(record, end_ticks, zone, run).Render();
}

}  // namespace devserver::record
