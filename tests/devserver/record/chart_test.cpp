// The chart of a run: its record in bounded memory, a document that XML parses, labels and marks
// that fit, and what a real renderer draws of it.
#include "devserver/record/chart.h"
#include "devserver/record/chart_record.h"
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
// later, for `days` from Sunday noon, as the ledger records them: every write, and the last of
// a second when it changes what players see.
record::ChartRecord WeekdayAgainstTheGame(double days, std::int64_t step_seconds = 1) {
  record::ChartRecord record(kSundayNoon * kSecond, 1);
  std::int32_t seen = 1;
  auto write = [&](std::int64_t second, const char* writer, std::int32_t day) {
    record.Wrote(second * kSecond, writer, day);
    if (day != seen) record.Seen(second * kSecond, seen = day);
  };
  const auto seconds = static_cast<std::int64_t>(days * kDay);
  for (std::int64_t s = 0; s < seconds; s += step_seconds) {
    const std::int64_t at = kSundayNoon + s;
    const auto weekday = static_cast<std::int32_t>((at / kDay + 3) % 7 + 1);  // 1970-01-01: Thu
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
  // One line of a few commands per pixel column at most.
  EXPECT_LT(svg.size(), 400'000u);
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

}  // namespace
}  // namespace devserver
