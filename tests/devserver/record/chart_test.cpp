// The chart of a run: its record in bounded memory, a document that XML parses, labels and marks
// that fit, and what a real renderer draws of it.
#include "devserver/record/chart.h"
#include "devserver/record/chart_plot.h"
#include "devserver/record/chart_record.h"
#include "devserver/record/chart_value_axis.h"
#include "devserver/text/local_time_text.h"
#include "platform/wall_clock.h"
#include "tests/time_zone.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

namespace devserver {
namespace {

constexpr std::int64_t kSecond = platform::kTicksPerSecond;
constexpr std::int64_t kDay = 86'400;
// 2026-12-20 12:00:00 UTC, a Sunday.
constexpr std::int64_t kSundayNoon = 1'797'768'000;

// The game's counter a day on every two minutes and the weekday policy every minute a second
// later, for `days` from `start` (a Sunday noon by default), as the ledger records them: every
// write, and the last of a second when it changes what players see. With `day_set_365_at`, the
// console sets day 365 that many seconds after the start, before the tick of that second.
record::ChartRecord WeekdayAgainstTheGame(double days, std::int64_t step_seconds = 1,
                                          std::int64_t start = kSundayNoon,
                                          std::int64_t day_set_365_at = -1) {
  record::ChartRecord record(start * kSecond, 1);
  std::int32_t seen = 1;
  auto write = [&](std::int64_t second, const char* writer, std::int32_t day) {
    record.Wrote(second * kSecond, writer, day);
    if (day != seen) record.Seen(second * kSecond, seen = day);
  };
  const auto seconds = static_cast<std::int64_t>(days * kDay);
  for (std::int64_t s = 0; s < seconds; s += step_seconds) {
    const std::int64_t at = start + s;
    const auto weekday = static_cast<std::int32_t>((at / kDay + 3) % 7 + 1);  // 1970-01-01: Thu
    if (s == day_set_365_at) write(at, "console", 365);
    if (s % 120 == 0 && s > 0) write(at, "game", seen + 1);
    if (s % 60 == 1 || step_seconds > 1) write(at + 1, "forceweekday", weekday);
  }
  return record;
}

class ChartTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::SetTimeZone("UTC0"); }
  void TearDown() override { testing_support::ClearTimeZone(); }
};

// The root element, or null when the text is not well-formed XML.
struct Document {
  explicit Document(const std::string& text)
      : doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), "chart.svg", "UTF-8",
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)) {}
  ~Document() { xmlFreeDoc(doc); }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  xmlNode* Root() const { return doc == nullptr ? nullptr : xmlDocGetRootElement(doc); }
  xmlDoc* doc;
};

std::size_t CountOf(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

class Bounded : public ChartTest, public ::testing::WithParamInterface<std::int64_t> {};

// Two million changes a minute apart (four years) or an hour apart (two centuries).
TEST_P(Bounded, TheRecordStaysBoundedAndKeepsEveryValue) {
  const std::int64_t apart = GetParam() * kSecond;
  record::ChartRecord record(0, 7);
  const std::int64_t events = 2'000'000;
  for (std::int64_t i = 1; i <= events; ++i) {
    record.Seen(i * apart, i == events / 2 ? 100 : static_cast<std::int32_t>(7 + i % 2));
  }
  const auto& samples = record.SeenDays().samples;
  EXPECT_EQ(record.SeenDays().events, events);
  EXPECT_LE(samples.size(), record::ChartRecord::kMaxSamples);
  EXPECT_GT(record.Resolution(), 1);
  EXPECT_EQ(
      std::count_if(samples.begin(), samples.end(), [](const auto& s) { return s.high == 100; }),
      1);
  EXPECT_TRUE(
      std::all_of(samples.begin(), samples.end(), [](const auto& s) { return s.low == 7; }));
  // Between the flips, 8 and 7 stand as long: each sample leads with one of them.
  EXPECT_TRUE(std::all_of(samples.begin(), samples.end(),
                          [](const auto& s) { return s.longest == 7 || s.longest == 8; }));
  // By local day alike: a day per bin while they fit, then more.
  const auto& bins = record.SeenByLocalDay().Bins();
  EXPECT_LE(bins.size(), record::LocalDayRanges::kMaxBins);
  EXPECT_EQ(record.SeenByLocalDay().DaysPerBin() > 1, events * apart / kSecond / kDay > 16384);
  EXPECT_EQ(std::count_if(bins.begin(), bins.end(), [](const auto& b) { return b.high == 100; }),
            1);
  EXPECT_TRUE(std::all_of(bins.begin(), bins.end(), [](const auto& b) { return b.low == 7; }));
}

INSTANTIATE_TEST_SUITE_P(Changes, Bounded, ::testing::Values(60, 3600));

struct SpanCase {
  const char* name;
  double days;
  std::int64_t step_seconds;
  std::vector<std::string> labels;  // on the time axis
};

class ChartSpans : public ChartTest, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(ChartSpans, AreWellFormedSvgWithTheirLabelsAndFewMarks) {
  const record::ChartRecord record =
      WeekdayAgainstTheGame(GetParam().days, GetParam().step_seconds);
  const std::int64_t end =
      (kSundayNoon + static_cast<std::int64_t>(GetParam().days * kDay)) * kSecond;
  const std::string svg = record::RenderChart(record, end, "UTC0");
  const Document document(svg);
  ASSERT_NE(document.Root(), nullptr) << svg.substr(0, 2000);
  EXPECT_STREQ(reinterpret_cast<const char*>(document.Root()->name), "svg");
  ASSERT_NE(document.Root()->ns, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(document.Root()->ns->href),
               "http://www.w3.org/2000/svg");
  EXPECT_NE(svg.find("Day number players see, UTC0"), std::string::npos);
  for (const std::string& label : GetParam().labels) {
    EXPECT_NE(svg.find(">" + label + "<"), std::string::npos) << label;
  }
  // Thinned out: no more marks than the plot has room for at each height, whatever the writes.
  EXPECT_LT(CountOf(svg, "<circle"), 2u * 1200 / 6 * 9);
  // A few shapes per pixel column at most, each mark, step and bar with a title of 60 to 110
  // bytes that says its value and its time: the many-year runs here come to some 490 KB.
  EXPECT_LT(svg.size(), 600'000u);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ChartSpans,
    ::testing::Values(
        SpanCase{"OneDay", 1, 1, {"Sunday 2026-12-20", "Monday 2026-12-21", "18:00", "06:00"}},
        SpanCase{"OneWeek", 7, 1, {"Sun 12-20", "Monday 2026-12-21", "Saturday 2026-12-26"}},
        SpanCase{"OneMonth", 30, 60, {"21", "Mon", "December 2026", "January 2027"}},
        SpanCase{"OneYear", 365, 60, {"Jan 2027", "Jun 2027", "Dec"}},
        SpanCase{"TwelveYears", 12 * 365.25, 3600, {"2027", "2031", "2038"}},
        // The longest run there is: every fifth year named.
        SpanCase{"OneCentury", 36525, 3600, {"2030", "2075", "2125"}}),
    [](const auto& test) { return test.param.name; });

TEST_F(ChartTest, NamesAndZonesAreEscaped) {
  record::ChartRecord record(kSundayNoon * kSecond, 1);
  record.Wrote((kSundayNoon + 60) * kSecond, "<b>&\"it's\"", 2);
  record.Seen((kSundayNoon + 60) * kSecond, 2);
  const std::string svg =
      record::RenderChart(record, (kSundayNoon + 3600) * kSecond, "Bad\x01Zone\xff<");
  const Document document(svg);
  ASSERT_NE(document.Root(), nullptr) << svg;
  EXPECT_NE(svg.find("&lt;b&gt;&amp;&quot;it&apos;s&quot;: 1 write"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("<b>"), std::string::npos);
}

TEST_F(ChartTest, ADateTheZoneSkippedHasNoLabel) {
  testing_support::SetTimeZone("Pacific/Apia");
  const std::int64_t start = 1'325'196'000;  // 2011-12-29 12:00 -10:00
  const record::ChartRecord record(start * kSecond, 1);
  const std::string svg = record::RenderChart(record, (start + 2 * kDay) * kSecond, "Pacific/Apia");
  EXPECT_NE(svg.find(">Thursday 2011-12-29<"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">Saturday 2011-12-31<"), std::string::npos);
  EXPECT_EQ(svg.find("2011-12-30"), std::string::npos);
}

// The PNG as rows of RGBA pixels.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;

  std::uint32_t At(std::uint32_t x, std::uint32_t y) const {
    const std::size_t i = (std::size_t{y} * width + x) * 4;
    return std::uint32_t{rgba[i]} << 16 | std::uint32_t{rgba[i + 1]} << 8 | rgba[i + 2];
  }

  // Of the pixels in rows [top, bottom), or in all of them.
  std::size_t Count(std::uint32_t colour, std::uint32_t top = 0,
                    std::uint32_t bottom = UINT32_MAX) const {
    std::size_t count = 0;
    const std::size_t first = std::size_t{top} * width * 4;
    const std::size_t last =
        std::min(rgba.size(), std::size_t{std::min(bottom, height)} * width * 4);
    for (std::size_t i = first; i + 3 < last; i += 4) {
      const std::uint32_t pixel =
          std::uint32_t{rgba[i]} << 16 | std::uint32_t{rgba[i + 1]} << 8 | rgba[i + 2];
      if (pixel == colour) ++count;
    }
    return count;
  }
};

Picture ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return picture;
  image.format = PNG_FORMAT_RGBA;
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) {
    picture.rgba.clear();
    return picture;
  }
  picture.width = image.width;
  picture.height = image.height;
  return picture;
}

// rsvg-convert's exit status for `svg` into `png`, or -1 when it did not run.
int RenderWithRsvg(const std::string& svg, const std::string& png) {
  std::vector<std::string> args = {RSVG_CONVERT, "--format", "png", "--output", png, svg};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, RSVG_CONVERT, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The chart drawn into `png` in `dir` and read back; an empty picture when that failed.
Picture Drawn(const std::string& svg_text, const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  const std::string svg = (dir / "chart.svg").string(), png = (dir / "chart.png").string();
  std::ofstream(svg) << svg_text;
  Picture picture;
  if (RenderWithRsvg(svg, png) == 0) picture = ReadPng(png);
  std::filesystem::remove_all(dir);
  return picture;
}

std::filesystem::path ScratchDir() {
  return std::filesystem::temp_directory_path() /
         ("horolane-chart-" + std::to_string(getpid()) + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

class Moments : public ChartTest, public ::testing::WithParamInterface<int> {};

// One second at 100 amid a run at 7: the line is never thinned, so at any span that second
// reaches the top of the plot, where nothing else is drawn.
TEST_P(Moments, ShowAtAnySpan) {
  const std::int64_t days = GetParam();
  record::ChartRecord record(kSundayNoon * kSecond, 7);
  const std::int64_t middle = kSundayNoon + days * kDay / 2 + 17;
  record.Seen(middle * kSecond, 100);
  record.Seen((middle + 1) * kSecond, 7);
  const Picture picture = Drawn(
      record::RenderChart(record, (kSundayNoon + days * kDay) * kSecond, "UTC0"), ScratchDir());
  ASSERT_EQ(picture.width, 1200u);
  // The plot spans rows 84 to 424; 100 is near its top, 7 near its bottom.
  const std::size_t upper = picture.Count(0x1f3d99, 100, 250) + picture.Count(0x8fa8e8, 100, 250);
  EXPECT_GE(upper, 100u);
}

INSTANTIATE_TEST_SUITE_P(Spans, Moments, ::testing::Values(1, 7, 30, 365, 36525));

TEST_F(ChartTest, ARealRendererDrawsTheLineAndTheLegend) {
  record::ChartRecord record = WeekdayAgainstTheGame(7);
  // A forced day overwritten once, for the overwrite's mark.
  record.Wrote((kSundayNoon + 3 * kDay) * kSecond, "forceday", 100);
  record.Overwritten((kSundayNoon + 3 * kDay) * kSecond);
  const Picture picture =
      Drawn(record::RenderChart(record, (kSundayNoon + 7 * kDay) * kSecond, "UTC0"), ScratchDir());
  ASSERT_EQ(picture.width, 1200u);
  ASSERT_GT(picture.height, 400u);
  const std::size_t pixels = std::size_t{picture.width} * picture.height;
  // Not blank: a white page with a fair share drawn on it.
  EXPECT_GT(picture.Count(0xffffff), pixels / 2);
  EXPECT_LT(picture.Count(0xffffff), pixels - pixels / 20);
  // The line across the plot, at least as long as the plot is wide, and its flicker band.
  EXPECT_GT(picture.Count(0x1f3d99), 1000u);
  EXPECT_GT(picture.Count(0x8fa8e8), 200u);
  // Each writer's swatch in the legend and the overwrite's mark: solid colour there.
  for (const std::uint32_t colour : {0x2ca02cu, 0x8c8c8cu, 0xff7f0eu, 0xd62728u}) {
    EXPECT_GT(picture.Count(colour), 20u) << std::hex << colour;
  }
}

// The plot spans rows 84 to 424 of the picture.
constexpr std::uint32_t kPlotTop = 84, kPlotBottom = 424;
constexpr std::uint32_t kLine = 0x1f3d99;

// The rows where the line runs across the plot: those with at least `wide` of its pixels.
std::vector<std::uint32_t> LineRows(const Picture& picture, std::size_t wide) {
  std::vector<std::uint32_t> rows;
  for (std::uint32_t y = kPlotTop; y < kPlotBottom; ++y) {
    if (picture.Count(kLine, y, y + 1) >= wide) rows.push_back(y);
  }
  return rows;
}

// One day.set 365 in a week of the weekday policy, which writes 1 to 7: the 365 goes on a strip
// of its own, and the weekday's steps keep their height.
TEST_F(ChartTest, AFarWriteDoesNotSquashTheSteps) {
  const std::int64_t wednesday_evening = 3 * kDay + 6 * 3600;
  const record::ChartRecord record = WeekdayAgainstTheGame(7, 1, kSundayNoon, wednesday_evening);
  const std::string svg = record::RenderChart(record, (kSundayNoon + 7 * kDay) * kSecond, "UTC0");
  EXPECT_NE(svg.find("broken axis: values far above the rest"), std::string::npos);
  const Picture picture = Drawn(svg, ScratchDir());
  ASSERT_EQ(picture.width, 1200u);
  // Each day's step is a run of the line 150 pixels wide; Sunday's 7 is the highest, Monday's 1
  // the lowest.
  const std::vector<std::uint32_t> rows = LineRows(picture, 60);
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(rows.back() - rows.front(), 100u)
      << "Sunday's 7 at row " << rows.front() << ", Monday's 1 at row " << rows.back();
  // The 365 itself is drawn on the strip above, for its moment.
  EXPECT_GT(picture.Count(0x8fa8e8, kPlotTop, kPlotTop + 40), 5u);
}

// A run of many years drawn from two starts two days apart: the same bars, moved by half a
// pixel, however the weekday's cycle falls on the columns.
TEST_F(ChartTest, AManyYearChartLooksTheSameFromTwoDaysLater) {
  constexpr double kYears = 12 * 365.25;
  auto envelope = [&](std::int64_t start) {
    const record::ChartRecord record = WeekdayAgainstTheGame(kYears, 3600, start);
    const std::int64_t end = start + static_cast<std::int64_t>(kYears * kDay);
    const std::string svg = record::RenderChart(record, end * kSecond, "UTC0");
    EXPECT_NE(svg.find("each bar: the least to the most players saw in 4 local days (each pixel "
                       "column: 3.96 days)"),
              std::string::npos);
    const Picture picture = Drawn(svg, ScratchDir());
    // Of each column, the highest and the lowest row of the line; none where it has no line.
    std::vector<std::pair<int, int>> columns(picture.width, {-1, -1});
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      for (std::uint32_t y = kPlotTop; y < kPlotBottom; ++y) {
        if (picture.At(x, y) != kLine) continue;
        if (columns[x].first < 0) columns[x].first = static_cast<int>(y);
        columns[x].second = static_cast<int>(y);
      }
    }
    return columns;
  };
  const auto first = envelope(kSundayNoon), later = envelope(kSundayNoon + 2 * kDay);
  ASSERT_EQ(first.size(), 1200u);
  ASSERT_EQ(later.size(), 1200u);
  // Every column of one, but the ends, matches a column of the other within two pixels.
  auto matched = [](const auto& from, const auto& to, std::size_t x) {
    for (std::size_t near = x - 2; near <= x + 2; ++near) {
      if (std::abs(from[x].first - to[near].first) <= 2 &&
          std::abs(from[x].second - to[near].second) <= 2) {
        return true;
      }
    }
    return false;
  };
  std::size_t drawn = 0, unmatched = 0;
  for (std::size_t x = 80; x < 1160; ++x) {
    if (first[x].first < 0) continue;
    ++drawn;
    if (!matched(first, later, x) || !matched(later, first, x)) ++unmatched;
  }
  EXPECT_GT(drawn, 1000u);
  EXPECT_EQ(unmatched, 0u);
}

// Every element in document order, depth first.
void Walk(xmlNode* node, std::vector<xmlNode*>& out) {
  for (; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    out.push_back(node);
    Walk(node->children, out);
  }
}

std::string Attribute(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  std::string text = value == nullptr ? "" : reinterpret_cast<const char*>(value);
  xmlFree(value);
  return text;
}

std::string Name(xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

// The text of the element's own title, or empty.
std::string TitleOf(xmlNode* node) {
  for (xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE || Name(child) != "title") continue;
    xmlChar* text = xmlNodeGetContent(child);
    std::string title = reinterpret_cast<const char*>(text);
    xmlFree(text);
    return title;
  }
  return "";
}

class MarksAndTitles : public ChartTest, public ::testing::WithParamInterface<double> {};

// The writes made by hand over the line, never hidden under it; each mark, step and bar with a
// title that says what and when, for a browser to show under the pointer.
TEST_P(MarksAndTitles, ByHandOnTopAndATitleOnEveryShape) {
  const double days = GetParam();
  const std::int64_t at = static_cast<std::int64_t>(days * kDay / 2) / 3600 * 3600;
  record::ChartRecord record = WeekdayAgainstTheGame(days, days > 30 ? 3600 : 1, kSundayNoon, at);
  const std::int64_t last = kSundayNoon + static_cast<std::int64_t>(days * kDay);
  record.Wrote((last + 60) * kSecond, "rcon", 40);
  record.Seen((last + 60) * kSecond, 40);
  record.Wrote((last + 120) * kSecond, "forceday", 100);
  record.Wrote((last + 120) * kSecond, "forceweekday", 7);
  record.Overwritten((last + 120) * kSecond);
  const Document document(record::RenderChart(record, (last + 3600) * kSecond, "UTC0"));
  ASSERT_NE(document.Root(), nullptr);
  std::vector<xmlNode*> elements;
  Walk(document.Root(), elements);

  std::size_t last_of_line = 0, first_by_hand = elements.size(), shapes = 0;
  std::vector<std::string> untitled;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    xmlNode* group = elements[i]->parent;
    if (group == nullptr || group->type != XML_ELEMENT_NODE || Name(group) != "g") continue;
    const std::string kind = Attribute(group, "class"), writer = Attribute(group, "data-writer");
    if (kind.empty() || Name(elements[i]) == "title") continue;
    ++shapes;
    if (kind.starts_with("line")) last_of_line = i;
    if (writer == "console" || writer == "rcon") first_by_hand = std::min(first_by_hand, i);
    if (TitleOf(elements[i]).empty()) untitled.push_back(kind + " " + Name(elements[i]));
  }
  EXPECT_GT(shapes, 10u);
  EXPECT_GT(last_of_line, 0u);
  EXPECT_LT(first_by_hand, elements.size());
  EXPECT_GT(first_by_hand, last_of_line);
  EXPECT_TRUE(untitled.empty()) << untitled.size() << " without a title, such as " << untitled[0];

  std::vector<std::string> titles;
  for (xmlNode* element : elements) titles.push_back(TitleOf(element));
  auto has = [&titles](const std::string& title) {
    return std::find(titles.begin(), titles.end(), title) != titles.end();
  };
  EXPECT_TRUE(
      has("console wrote 365 at " + text::FormatLocalInstant((kSundayNoon + at) * kSecond)));
  EXPECT_TRUE(has("rcon wrote 40 at " + text::FormatLocalInstant((last + 60) * kSecond)));
  EXPECT_TRUE(has("a write overwritten by another writer's in the tick of " +
                  text::FormatLocalInstant((last + 120) * kSecond)));
}

INSTANTIATE_TEST_SUITE_P(Spans, MarksAndTitles, ::testing::Values(7, 4 * 365.25));

struct FarCase {
  const char* name;
  std::int32_t far;          // a day.set amid a weekday's 1 to 7 and the game's 8
  std::int64_t far_seconds;  // how long it stands in the week, less than a day
  const char* writer;
  bool strip;  // above or below the rest
};

class FarValues : public ChartTest, public ::testing::WithParamInterface<FarCase> {};

// What a policy writes is never far; what players saw briefly far from the rest is.
TEST_P(FarValues, GoOnAStripOnlyWhenBriefAndFar) {
  const FarCase& c = GetParam();
  record::ChartRecord record(kSundayNoon * kSecond, 1);
  const std::int64_t far_at = kSundayNoon + 3 * kDay + 3600;
  for (std::int64_t day = 0; day < 7; ++day) {
    const std::int64_t at = kSundayNoon + day * kDay;
    const auto weekday = static_cast<std::int32_t>(day % 7 + 1);
    record.Wrote(at * kSecond, "forceweekday", weekday);
    record.Seen(at * kSecond, weekday);
    record.Wrote((at + 60) * kSecond, "game", weekday + 1);
    record.Seen((at + 60) * kSecond, weekday + 1);
    record.Wrote((at + 61) * kSecond, "forceweekday", weekday);
    record.Seen((at + 61) * kSecond, weekday);
    if (at + 61 < far_at && far_at < at + kDay) {
      record.Wrote(far_at * kSecond, c.writer, c.far);
      record.Seen(far_at * kSecond, c.far);
      record.Wrote((far_at + c.far_seconds) * kSecond, "forceweekday", weekday);
      record.Seen((far_at + c.far_seconds) * kSecond, weekday);
    }
  }
  const record::ValueAxis axis =
      record::LayOutValueAxis(record, (kSundayNoon + 7 * kDay) * kSecond, 84, 340);
  const bool above = c.far > 8, strip = above ? axis.above.has_value() : axis.below.has_value();
  EXPECT_EQ(strip, c.strip);
  EXPECT_FALSE(above ? axis.below.has_value() : axis.above.has_value());
  if (c.strip) {
    const record::ValueAxis::Part& part = above ? *axis.above : *axis.below;
    EXPECT_EQ(part.least, c.far);
    EXPECT_EQ(part.most, c.far);
    EXPECT_EQ(axis.main.least, 1);
    EXPECT_EQ(axis.main.most, 8);
    // The steps of the weekday keep a fair share of the plot.
    EXPECT_GT(axis.main.Y(1) - axis.main.Y(7), 200);
    // Between the strip and the main part, a break with room for its marks (two slashes 11
    // pixels tall): without it the strip's values would read as the main part's scale.
    const double gap = above ? axis.main.top - part.bottom : part.top - axis.main.bottom;
    EXPECT_GE(gap, 12);
  } else {
    EXPECT_EQ(axis.main.least, std::min(1, c.far));
    EXPECT_EQ(axis.main.most, std::max(8, c.far));
  }
}

INSTANTIATE_TEST_SUITE_P(Writes, FarValues,
                         ::testing::Values(FarCase{"BriefAndFar", 365, 60, "console", true},
                                           FarCase{"BriefAndFarBelow", -1000, 60, "rcon", true},
                                           FarCase{"BriefButNear", 15, 60, "console", false},
                                           FarCase{"FarButStandingHalfADay", 365, kDay / 2,
                                                   "console", false},
                                           FarCase{"FarButAPolicy", 365, 60, "forceday", false}),
                         [](const auto& test) { return test.param.name; });

// Of `colour`, the pixels in columns [left, right) and rows [top, bottom).
std::size_t CountIn(const Picture& picture, std::uint32_t colour, std::uint32_t left,
                    std::uint32_t right, std::uint32_t top, std::uint32_t bottom) {
  std::size_t count = 0;
  for (std::uint32_t y = top; y < std::min(bottom, picture.height); ++y) {
    for (std::uint32_t x = left; x < std::min(right, picture.width); ++x) {
      if (picture.At(x, y) == colour) ++count;
    }
  }
  return count;
}

// The heights at which the value axis labels `value`: the y of each `<text>` that says it.
std::vector<double> LabelHeights(const std::string& svg, std::int32_t value) {
  std::vector<double> heights;
  const std::regex label(R"re(<text x="[0-9.]+" y="([0-9.]+)">)re" + std::to_string(value) +
                         "</text>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator();
       ++it) {
    heights.push_back(std::stod((*it)[1]));
  }
  return heights;
}

// Days set by hand far above a weekday's 1 to 7, each moved on by the game's counter: every
// one of them carries its own label on the strip, apart from the others, where a scale from
// the least to the most would leave the 100 beside the 42's label.
TEST_F(ChartTest, EveryFarValueCarriesItsOwnLabel) {
  // Each set on a day of its own, in a second the game moves on, so that the counter moves it
  // on by one before the weekday puts its value back.
  const std::map<std::int64_t, std::int32_t> far = {
      {1 * kDay + 3600, 42}, {3 * kDay + 3600, 100}, {5 * kDay + 3600, 1085}};
  record::ChartRecord record(kSundayNoon * kSecond, 1);
  std::int32_t seen = 1;
  auto write = [&](std::int64_t second, const char* writer, std::int32_t day) {
    record.Wrote(second * kSecond, writer, day);
    if (day != seen) record.Seen(second * kSecond, seen = day);
  };
  for (std::int64_t s = 0; s < 7 * kDay; ++s) {
    const std::int64_t at = kSundayNoon + s;
    if (const auto set = far.find(s); set != far.end()) write(at, "console", set->second);
    if (s % 120 == 0 && s > 0) write(at, "game", seen + 1);
    if (s % 60 == 1)
      write(at + 1, "forceweekday", static_cast<std::int32_t>((at / kDay + 3) % 7 + 1));
  }
  const std::string svg = record::RenderChart(record, (kSundayNoon + 7 * kDay) * kSecond, "UTC0");
  EXPECT_NE(svg.find("each on a row of its own"), std::string::npos);
  std::vector<double> heights;
  for (const std::int32_t value : {42, 43, 100, 101, 1085, 1086}) {
    const std::vector<double> at = LabelHeights(svg, value);
    ASSERT_EQ(at.size(), 1u) << value;
    heights.push_back(at.front());
  }
  // From the least at the bottom of the strip up, each a label's height above the one below.
  for (std::size_t i = 1; i < heights.size(); ++i) {
    EXPECT_GE(heights[i - 1] - heights[i], 12.0) << i;
  }
  const Picture picture = Drawn(svg, ScratchDir());
  ASSERT_EQ(picture.width, 1200u);
  // Each value's moment is drawn on the strip, above the main part's steps.
  EXPECT_GT(picture.Count(0x8fa8e8, kPlotTop, kPlotTop + 100), 15u);
}

// A scripted clock jump of 36 hours: the skipped time is hatched and titled, and the line
// does not cross it as the value before.
TEST_F(ChartTest, AClockJumpIsDrawnAsAJump) {
  record::ChartRecord record(kSundayNoon * kSecond, 7);
  const std::int64_t from = kSundayNoon + kDay, to = from + 36 * 3600;
  record.Seen((kSundayNoon + 12 * 3600) * kSecond, 1);
  record.Jumped(from * kSecond, to * kSecond);
  record.Seen((to + 1) * kSecond, 3);
  const std::int64_t end = kSundayNoon + 4 * kDay;
  const std::string svg = record::RenderChart(record, end * kSecond, "UTC0");
  EXPECT_NE(svg.find(R"(class="clock-jumps")"), std::string::npos);
  EXPECT_NE(svg.find("the clock jumped from 2026-12-21 12:00:00 Monday +00:00 to 2026-12-23 "
                     "00:00:00 Wednesday +00:00"),
            std::string::npos);
  EXPECT_NE(svg.find(">clock jumped 1.5 d<"), std::string::npos);
  EXPECT_NE(svg.find(">time the clock jumped over: 1 jump<"), std::string::npos);
  const Picture picture = Drawn(svg, ScratchDir());
  ASSERT_EQ(picture.width, 1200u);
  // The plot's columns inside the jump: 1.5 of its 4 days, from a quarter of the way across.
  const double left = 64, width = 1172 - left;
  const auto x0 = static_cast<std::uint32_t>(left + width * 1 / 4 + 4);
  const auto x1 = static_cast<std::uint32_t>(left + width * 2.5 / 4 - 4);
  EXPECT_EQ(CountIn(picture, kLine, x0, x1, kPlotTop, kPlotBottom), 0u);
  EXPECT_GT(CountIn(picture, kLine, 70, x0 - 8, kPlotTop, kPlotBottom), 200u);
  EXPECT_GT(CountIn(picture, kLine, x1 + 8, 1160, kPlotTop, kPlotBottom), 200u);
}

// A counter a day on every second, put back to 1 once a minute: every value from 1 to 61 stands
// a second at a time, and no value stands out in any column. The band shows the range; a line
// of each column's tie-break winner would be a comb of spikes nobody saw.
TEST_F(ChartTest, ManyBriefValuesDrawTheBandAndNoCombOfSpikes) {
  record::ChartRecord record(kSundayNoon * kSecond, 1);
  std::int32_t day = 1;
  for (std::int64_t s = 1; s < 7 * kDay; ++s) {
    day = s % 60 == 0 ? 1 : day + 1;
    record.Wrote((kSundayNoon + s) * kSecond, s % 60 == 0 ? "resetdays" : "game", day);
    record.Seen((kSundayNoon + s) * kSecond, day);
  }
  const std::string svg =
      record::RenderChart(record, (kSundayNoon + 7 * kDay) * kSecond, "UTC0", {std::nullopt, 60});
  const Picture picture = Drawn(svg, ScratchDir());
  ASSERT_EQ(picture.width, 1200u);
  // The band fills the plot; the line's colour is nearly absent from it.
  EXPECT_GT(CountIn(picture, 0x8fa8e8, 100, 1150, kPlotTop, kPlotBottom), 100'000u);
  EXPECT_LT(CountIn(picture, kLine, 100, 1150, kPlotTop, kPlotBottom), 200u);
}

// resetdays' limit is a dashed line in its colour where the plot reaches it, and named in the
// legend in any case.
TEST_F(ChartTest, TheResetLimitIsDrawnWhereResetdaysIsOn) {
  record::ChartRecord record(kSundayNoon * kSecond, 1);
  for (std::int64_t s = 60; s < kDay; s += 60) {
    const std::int32_t day = static_cast<std::int32_t>(s / 60 % 100 + 1);
    record.Wrote((kSundayNoon + s) * kSecond, "game", day);
    record.Seen((kSundayNoon + s) * kSecond, day);
  }
  const std::int64_t end = (kSundayNoon + kDay) * kSecond;
  const std::string drawn = record::RenderChart(record, end, "UTC0", {std::nullopt, 100});
  EXPECT_NE(drawn.find(R"(class="reset-limit")"), std::string::npos);
  EXPECT_NE(drawn.find(">resetdays&apos; limit: 100<"), std::string::npos);
  const Picture picture = Drawn(drawn, ScratchDir());
  ASSERT_EQ(picture.width, 1200u);
  EXPECT_GT(picture.Count(0x9467bd, kPlotTop, kPlotTop + 40), 300u);
  // Beyond every value drawn: no line, and the legend says why.
  const std::string beyond = record::RenderChart(record, end, "UTC0", {std::nullopt, 365});
  EXPECT_EQ(beyond.find(R"(class="reset-limit")"), std::string::npos);
  EXPECT_NE(beyond.find(">resetdays&apos; limit: 365 (beyond the values drawn)<"),
            std::string::npos);
  // Off: nothing of it.
  EXPECT_EQ(record::RenderChart(record, end, "UTC0").find("limit"), std::string::npos);
}

}  // namespace
}  // namespace devserver
