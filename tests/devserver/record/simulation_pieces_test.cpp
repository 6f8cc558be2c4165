// The pieces of a simulation on their own: the duration text, the watch for writers that
// overwrite one another, the local days, the day summary, the progress line's text.
#include "devserver/app/simulation_progress.h"
#include "devserver/record/conflict_watch.h"
#include "devserver/record/day_summary.h"
#include "devserver/record/local_days.h"
#include "devserver/text/duration_text.h"
#include "devserver/text/local_stamps.h"
#include "devserver/text/local_time_text.h"
#include "devserver/text/wrapped_text.h"
#include "platform/wall_clock.h"
#include "tests/time_zone.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace devserver {
namespace {

constexpr std::int64_t kSecond = platform::kTicksPerSecond;

struct DurationCase {
  const char* text;
  std::optional<std::int64_t> seconds;  // none: refused
};

class DurationText : public ::testing::TestWithParam<DurationCase> {};

TEST_P(DurationText, GivesTicksOrNothing) {
  const auto ticks = text::ParseDuration(GetParam().text);
  if (!GetParam().seconds) {
    EXPECT_FALSE(ticks.has_value()) << *ticks;
    return;
  }
  ASSERT_TRUE(ticks.has_value());
  EXPECT_EQ(*ticks, *GetParam().seconds * kSecond);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DurationText,
    ::testing::Values(DurationCase{"90m", 5400}, DurationCase{"36h", 129'600},
                      DurationCase{"14d", 1'209'600}, DurationCase{"3600", 3600},
                      DurationCase{"45s", 45}, DurationCase{"1.5d", 129'600},
                      DurationCase{"36525d", 36525LL * 86'400},
                      DurationCase{"36526d", std::nullopt}, DurationCase{"0", std::nullopt},
                      DurationCase{"0d", std::nullopt}, DurationCase{"-1d", std::nullopt},
                      DurationCase{"+1d", std::nullopt}, DurationCase{"1w", 604'800},
                      DurationCase{"52w", 52LL * 604'800}, DurationCase{"1y", 365LL * 86'400},
                      DurationCase{"100y", 36500LL * 86'400}, DurationCase{"100y4w", std::nullopt},
                      DurationCase{"12h30m", 45'000}, DurationCase{"1y2w", 379LL * 86'400},
                      DurationCase{"1d12h30m15s", 131'415}, DurationCase{"1.5h30m", 7200},
                      // Each unit once, the larger first, and a last number needs its unit.
                      DurationCase{"30m12h", std::nullopt}, DurationCase{"1h1h", std::nullopt},
                      DurationCase{"12h30", std::nullopt}, DurationCase{"1h 30m", std::nullopt},
                      DurationCase{"1min", std::nullopt}, DurationCase{"1Y", std::nullopt},
                      DurationCase{"1 d", std::nullopt}, DurationCase{"d", std::nullopt},
                      DurationCase{"", std::nullopt}, DurationCase{"1e3", std::nullopt},
                      DurationCase{"inf", std::nullopt}, DurationCase{"nan", std::nullopt},
                      DurationCase{"1dd", std::nullopt}));

record::DayWrite At(std::int64_t second, const char* writer, std::int32_t day) {
  return {second * kSecond, writer, day};
}

TEST(ConflictWatch, NamesEachPatternOnceWithWhatStood) {
  record::ConflictWatch watch;
  const std::vector<record::DayWrite> tick = {At(1, "forceday", 100), At(1, "forceweekday", 7)};
  EXPECT_EQ(watch.Check(tick),
            (std::vector<std::string>{"forceday wrote 100 and forceweekday wrote 7 in the same "
                                      "tick; 7 stands"}));
  EXPECT_TRUE(watch.Check(tick).empty());
  // Another value is another pattern.
  EXPECT_EQ(watch.Check({At(2, "forceday", 100), At(2, "forceweekday", 1)}).size(), 1u);
}

TEST(ConflictWatch, SameValuesOneWriterOrOneWriteAreNoConflict) {
  record::ConflictWatch watch;
  EXPECT_TRUE(watch.Check({At(1, "forceday", 7), At(1, "forceweekday", 7)}).empty());
  EXPECT_TRUE(watch.Check({At(1, "console", 3), At(1, "console", 4)}).empty());
  EXPECT_TRUE(watch.Check({At(1, "forceday", 7)}).empty());
  EXPECT_TRUE(watch.Check({}).empty());
}

TEST(ConflictWatch, EveryOverwrittenWriteIsSetAgainstTheOneThatStood) {
  record::ConflictWatch watch;
  EXPECT_EQ(watch.Check({At(1, "game", 366), At(1, "forceday", 100), At(1, "resetdays", 1)}),
            (std::vector<std::string>{
                "game wrote 366 and resetdays wrote 1 in the same tick; 1 stands",
                "forceday wrote 100 and resetdays wrote 1 in the same tick; 1 stands"}));
}

TEST(ConflictWatch, StopsNamingAfterABoundWithOneLineSayingSo) {
  record::ConflictWatch watch;
  std::size_t warnings = 0;
  for (std::int32_t day = 0; day < 1100; ++day) {
    warnings += watch.Check({At(day, "game", day), At(day, "forceday", -1)}).size();
  }
  EXPECT_EQ(warnings, 1001u);
}

TEST(ConflictWatch, AnOverwriteIsAnotherWritersOtherValueBeforeTheLast) {
  EXPECT_TRUE(
      record::ConflictWatch::AnyOverwritten({At(1, "forceday", 100), At(1, "forceweekday", 7)}));
  EXPECT_TRUE(record::ConflictWatch::AnyOverwritten(
      {At(1, "game", 8), At(1, "forceweekday", 7), At(1, "forceweekday", 7)}));
  EXPECT_FALSE(
      record::ConflictWatch::AnyOverwritten({At(1, "forceday", 7), At(1, "forceweekday", 7)}));
  EXPECT_FALSE(record::ConflictWatch::AnyOverwritten({At(1, "console", 3), At(1, "console", 4)}));
  EXPECT_FALSE(record::ConflictWatch::AnyOverwritten({At(1, "forceday", 7)}));
  EXPECT_FALSE(record::ConflictWatch::AnyOverwritten({}));
}

struct DayStartCase {
  const char* name;
  const char* tz;
  std::int64_t from;  // seconds since 1970
  std::int64_t next;  // the next local day's first second
  const char* date;   // of that day
};

class LocalDayStarts : public ::testing::TestWithParam<DayStartCase> {
 protected:
  void TearDown() override { testing_support::ClearTimeZone(); }
};

TEST_P(LocalDayStarts, AreTheFirstSecondOfTheNextDateThereIs) {
  testing_support::SetTimeZone(GetParam().tz);
  const auto next = record::NextLocalDayStart(GetParam().from * kSecond);
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(*next, GetParam().next * kSecond);
  const std::chrono::year_month_day date = record::LocalDate(*next);
  EXPECT_EQ(fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()),
                        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day())),
            GetParam().date);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, LocalDayStarts,
    ::testing::Values(
        DayStartCase{"Midnight", "UTC0", 1'797'768'000, 1'797'811'200, "2026-12-21"},
        DayStartCase{"HalfHourZone", "IST-5:30", 1'797'768'000, 1'797'791'400, "2026-12-21"},
        // Summer time began at midnight: the 4th of November began at 01:00.
        DayStartCase{"MidnightSkipped", "America/Sao_Paulo", 1'541'257'200, 1'541'300'400,
                     "2018-11-04"},
        // Summer time ended at midnight: the 17th of February had the hour before it twice.
        DayStartCase{"MidnightRepeated", "America/Sao_Paulo", 1'518'876'000, 1'518'922'800,
                     "2018-02-18"},
        // Samoa went from the end of the 29th to the 31st.
        DayStartCase{"DateSkipped", "Pacific/Apia", 1'325'196'000, 1'325'239'200, "2011-12-31"}),
    [](const auto& test) { return test.param.name; });

TEST(LocalInstant, IsNoneForATimeTheClockJumpsOver) {
  testing_support::SetTimeZone("EST5EDT,M3.2.0,M11.1.0");
  const std::chrono::year_month_day spring{std::chrono::year{2026}, std::chrono::March,
                                           std::chrono::day{8}};
  EXPECT_FALSE(record::LocalInstant(spring, 2 * 60 + 30).has_value());
  EXPECT_EQ(record::LocalInstant(spring, 3 * 60), 1'772'953'200 * kSecond);  // 07:00 UTC
  EXPECT_EQ(record::LocalInstant(spring, 60), 1'772'949'600 * kSecond);      // 06:00 UTC
  testing_support::ClearTimeZone();
}

struct StampsCase {
  const char* name;
  const char* tz;
  std::int64_t from;  // seconds since 1970
};

void PrintTo(const StampsCase& c, std::ostream* out) { *out << c.name; }

class LocalStampsOfATimeline : public ::testing::TestWithParam<StampsCase> {
 protected:
  void TearDown() override { testing_support::ClearTimeZone(); }
};

// Rows every 7 min 13.25 s for three days around each case's instant, then a few out of order,
// against the two conversions a row made on its own before.
TEST_P(LocalStampsOfATimeline, ReadAsTheConversionOfEachRowAlone) {
  testing_support::SetTimeZone(GetParam().tz);
  std::vector<std::int64_t> instants;
  const std::int64_t start = (GetParam().from - 86'400) * kSecond;
  for (std::int64_t ticks = start; ticks < start + 3 * 86'400 * kSecond;
       ticks += 433 * kSecond + kSecond / 4) {
    instants.push_back(ticks);
  }
  for (const std::int64_t back : {start + kSecond - 1, start + 86'400 * kSecond, start - 1}) {
    instants.push_back(back);
  }
  text::LocalStamps stamps;
  for (const std::int64_t ticks : instants) {
    std::string row = "row:";
    stamps.AppendTo(row, ticks);
    ASSERT_EQ(row, "row:" + text::FormatLocalTimestamp(ticks) + text::FormatUtcOffset(ticks))
        << ticks;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Zones, LocalStampsOfATimeline,
    ::testing::Values(StampsCase{"Utc", "UTC0", 1'797'768'000},
                      StampsCase{"HalfHourZone", "IST-5:30", 1'797'768'000},
                      StampsCase{"SummerTimeBegins", "Europe/Paris", 1'774'746'000},
                      StampsCase{"SummerTimeEnds", "Europe/Paris", 1'792'890'000},
                      StampsCase{"MidnightSkipped", "America/Sao_Paulo", 1'541'300'400},
                      StampsCase{"MidnightRepeated", "America/Sao_Paulo", 1'518'922'800},
                      StampsCase{"DateSkipped", "Pacific/Apia", 1'325'239'200},
                      StampsCase{"OffsetInSeconds", "Africa/Monrovia", 63'072'000},
                      StampsCase{"Before1970", "Europe/Paris", -1'000'000},
                      StampsCase{"AroundTheEpoch", "UTC0", 0}),
    [](const auto& test) { return test.param.name; });

class DaySummaryTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::SetTimeZone("UTC0"); }
  void TearDown() override { testing_support::ClearTimeZone(); }
};

// 2026-12-20 00:00:00 UTC, a Sunday.
constexpr std::int64_t kSunday = 1'797'724'800;

// Each write as the ledger gives it to the summary: counted, and seen when it changes the day.
void Play(record::DaySummary& summary, std::int64_t second, const char* writer, std::int32_t day) {
  summary.Record(At(second, writer, day));
  summary.Seen(second * kSecond, day);
}

TEST_F(DaySummaryTest, DaysWithoutWritesKeepTheDayThatStood) {
  record::DaySummary summary(kSunday * kSecond + 12 * 3600 * kSecond, 5);
  Play(summary, kSunday + 13 * 3600, "forceday", 9);
  Play(summary, kSunday + 3 * 86'400 + 60, "console", 2);
  Play(summary, kSunday + 3 * 86'400 + 120, "forceday", 9);
  EXPECT_EQ(summary.Lines((kSunday + 3 * 86'400 + 3600) * kSecond),
            (std::vector<std::string>{"day numbers by local day, 2026-12-20 12:00:00 Sunday +00:00",
                                      "                       to 2026-12-23 01:00:00 Wednesday "
                                      "+00:00:",
                                      "date       wday  start    end   most changes console  force",
                                      "2026-12-20 Sun       5      9      9       1       0      1",
                                      "2026-12-21 Mon       9      9      9       0       0      0",
                                      "2026-12-22 Tue       9      9      9       0       0      0",
                                      "2026-12-23 Wed       9      9      9       2       1      1",
                                      "writes: force = forceday"}));
}

TEST_F(DaySummaryTest, ARunWithinOneDayHasOneRow) {
  const record::DaySummary summary(kSunday * kSecond, -3);
  EXPECT_EQ(
      summary.Lines((kSunday + 60) * kSecond),
      (std::vector<std::string>{"day numbers by local day, 2026-12-20 00:00:00 Sunday +00:00",
                                "                       to 2026-12-20 00:01:00 Sunday +00:00:",
                                "date       wday  start    end   most changes",
                                "2026-12-20 Sun      -3     -3     -3       0"}));
}

// The game's counter a day on every two minutes, the weekday policy a second later putting it
// back: players see two changes every two minutes, and the weekday nearly all the time.
TEST_F(DaySummaryTest, MostAndChangesTellWhatPlayersSawNotWhatWasWritten) {
  record::DaySummary summary(kSunday * kSecond, 1);
  std::int32_t day = 1;
  for (std::int64_t second = 1; second < 2 * 86'400; ++second) {
    const std::int32_t weekday = second < 86'400 ? 7 : 1;
    if (second % 120 == 0) Play(summary, kSunday + second, "game", ++day);
    if (second % 60 == 1) Play(summary, kSunday + second, "forceweekday", day = weekday);
  }
  const auto lines = summary.Lines((kSunday + 2 * 86'400) * kSecond);
  // The run's end is the next day's first instant: no row of nothing closes the table.
  EXPECT_EQ(std::vector(lines.begin() + 2, lines.end()),
            (std::vector<std::string>{
                "date       wday  start    end   most changes   week   game",
                "2026-12-20 Sun       1      7      7    1439   1440    719",
                "2026-12-21 Mon       7      1      1    1440   1440    720",
                "writes: week = forceweekday, game = the game's own counter",
                "changes: how often the day players see changed. The game's own counter shows the",
                "         next day every --day-seconds until a policy puts it back a tick later:",
                "         each move and each return counts."}));
}

TEST_F(DaySummaryTest, OfTwoDaysThatStoodAsLongTheFirstIsMost) {
  record::DaySummary summary(kSunday * kSecond, 4);
  Play(summary, kSunday + 6 * 3600, "console", 9);   // 4 for 6 h
  Play(summary, kSunday + 12 * 3600, "console", 4);  // 9 for 6 h
  Play(summary, kSunday + 18 * 3600, "console", 9);  // 4 for 6 h, 9 for 6 h to the end
  EXPECT_EQ(summary.Lines((kSunday + 86'400 - 1) * kSecond)[3],
            "2026-12-20 Sun       4      9      4       3       3");
  Play(summary, kSunday + 86'400 - 1, "console", 5);
  EXPECT_EQ(summary.Lines((kSunday + 86'400 - 1) * kSecond)[3],
            "2026-12-20 Sun       4      5      4       4       4");
}

// A clock jump: the time it passes over counts for no value, and the dates it passes over
// whole share one row.
TEST_F(DaySummaryTest, TimeTheClockJumpedOverCountsForNothing) {
  record::DaySummary summary(kSunday * kSecond, 5);
  Play(summary, kSunday + 6 * 3600, "console", 9);  // 5 for 6 h, 9 for 6 h: 5 stood first
  summary.Skip((kSunday + 12 * 3600) * kSecond, (kSunday + 3 * 86'400 + 18 * 3600) * kSecond);
  Play(summary, kSunday + 3 * 86'400 + 20 * 3600, "console", 2);  // 9 for 2 h, 2 for 2 h
  const auto lines = summary.Lines((kSunday + 3 * 86'400 + 22 * 3600) * kSecond);
  EXPECT_EQ(std::vector(lines.begin() + 2, lines.end()),
            (std::vector<std::string>{"date       wday  start    end   most changes console",
                                      "2026-12-20 Sun       5      9      5       1       1",
                                      "2026-12-21 to 2026-12-22: 2 days the clock jumped over",
                                      "2026-12-23 Wed       9      2      9       1       1"}));
}

// Before, a second jump at the instant the first landed left a row for a day on which no time
// passed (2026-12-23 here), and a date the zone skips was counted among those jumped over.
TEST_F(DaySummaryTest, DaysOnWhichNoTimePassedAndDatesTheZoneSkipsAreNotRowsNorCounted) {
  struct Case {
    const char* name;
    const char* tz;
    std::int64_t start;
    std::vector<std::pair<std::int64_t, std::int64_t>> jumps;
    std::int64_t end;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"TwoJumpsAtOneInstant",
       "UTC0",
       kSunday,
       {{kSunday + 12 * 3600, kSunday + 3 * 86'400},
        {kSunday + 3 * 86'400, kSunday + 5 * 86'400 + 43'200}},
       kSunday + 5 * 86'400 + 50'000,
       {"2026-12-20 Sun       5      5      5       0",
        "2026-12-21 to 2026-12-24: 4 days the clock jumped over",
        "2026-12-25 Fri       5      5      5       0"}},
      // 2011-12-27 12:00 -10:00 to 2012-01-02 12:00 +14:00, over Apia's missing 2011-12-30.
      {"OverADateTheZoneSkips",
       "Pacific/Apia",
       1'325'023'200,
       {{1'325'023'200 + 3600, 1'325'455'200}},
       1'325'455'200 + 3600,
       {"2011-12-27 Tue       5      5      5       0",
        "2011-12-28 to 2012-01-01: 4 days the clock jumped over",
        "2012-01-02 Mon       5      5      5       0"}},
  };
  for (const Case& c : cases) {
    testing_support::SetTimeZone(c.tz);
    record::DaySummary summary(c.start * kSecond, 5);
    for (const auto& [from, to] : c.jumps) summary.Skip(from * kSecond, to * kSecond);
    const auto lines = summary.Lines(c.end * kSecond);
    ASSERT_GE(lines.size(), 3 + c.rows.size()) << c.name;
    EXPECT_EQ(std::vector(lines.begin() + 3, lines.begin() + 3 + static_cast<long>(c.rows.size())),
              c.rows)
        << c.name;
  }
}

TEST_F(DaySummaryTest, AJumpWithinTheDayCountsForNothingEither) {
  record::DaySummary summary(kSunday * kSecond, 5);
  Play(summary, kSunday + 2 * 3600, "console", 9);  // 5 for 2 h
  summary.Skip((kSunday + 3 * 3600) * kSecond, (kSunday + 23 * 3600) * kSecond);
  // 9 for 1 h before the jump and half an hour after it.
  EXPECT_EQ(summary.Lines((kSunday + 23 * 3600 + 1800) * kSecond)[3],
            "2026-12-20 Sun       5      9      5       1       1");
}

// A write at the run's last instant, on the first instant of a date: told under the table,
// with no row of no length for that date.
TEST_F(DaySummaryTest, AWriteAtTheLastInstantIsToldWithoutARowOfNoLength) {
  record::DaySummary summary(kSunday * kSecond, 1);
  Play(summary, kSunday + 86'400, "game", 2);
  const auto lines = summary.Lines((kSunday + 86'400) * kSecond);
  EXPECT_EQ(std::vector(lines.begin() + 2, lines.begin() + 5),
            (std::vector<std::string>{
                "date       wday  start    end   most changes   game",
                "2026-12-20 Sun       1      1      1       0      0",
                "at the last instant, 2026-12-21 00:00:00 Monday +00:00: day 2 (game 1)"}));
}

struct ZoneCase {
  const char* name;
  const char* tz;
  std::int64_t start;  // seconds since 1970
  std::int64_t seconds;
  std::vector<std::string> lines;
};

class SummaryZones : public ::testing::TestWithParam<ZoneCase> {
 protected:
  void TearDown() override { testing_support::ClearTimeZone(); }
};

TEST_P(SummaryZones, HaveARowForEachDateThereWasAndTheirWholeOffset) {
  testing_support::SetTimeZone(GetParam().tz);
  const record::DaySummary summary(GetParam().start * kSecond, 3);
  EXPECT_EQ(summary.Lines((GetParam().start + GetParam().seconds) * kSecond), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SummaryZones,
    ::testing::Values(
        // Samoa moved across the date line at the end of 2011-12-29: there was no 30th.
        ZoneCase{"DateLine",
                 "Pacific/Apia",
                 1'325'196'000,  // 2011-12-29 12:00 -10:00
                 2 * 86'400,
                 {"day numbers by local day, 2011-12-29 12:00:00 Thursday -10:00",
                  "                       to 2012-01-01 12:00:00 Sunday +14:00:",
                  "date       wday  start    end   most changes",
                  "2011-12-29 Thu       3      3      3       0",
                  "2011-12-31 Sat       3      3      3       0",
                  "2012-01-01 Sun       3      3      3       0"}},
        // Liberia kept Monrovia's mean time until 1972.
        ZoneCase{"MeanTime",
                 "Africa/Monrovia",
                 44'109'870,  // 1971-05-26 12:00 -00:44:30
                 3600,
                 {"day numbers by local day, 1971-05-26 12:00:00 Wednesday -00:44:30",
                  "                       to 1971-05-26 13:00:00 Wednesday -00:44:30:",
                  "date       wday  start    end   most changes",
                  "1971-05-26 Wed       3      3      3       0"}},
        // The same, from a rule rather than the zone database.
        ZoneCase{"RuleWithSeconds",
                 "LMT-5:30:17",
                 kSunday,
                 60,
                 {"day numbers by local day, 2026-12-20 05:30:17 Sunday +05:30:17",
                  "                       to 2026-12-20 05:31:17 Sunday +05:30:17:",
                  "date       wday  start    end   most changes",
                  "2026-12-20 Sun       3      3      3       0"}}),
    [](const auto& test) { return test.param.name; });

// The widest summary there is at a day's counts: a Wednesday to a Thursday in a local mean time
// whose offsets have seconds, all four policies and the game's counter writing all day and
// again at the run's last instant. Every line a terminal shows fits 80 columns, the span's two
// ends one under the other.
TEST(SummaryWidth, EveryLineFitsEightyColumnsWithAllFourPoliciesAndTheGame) {
  testing_support::SetTimeZone("Africa/Monrovia");
  const std::int64_t midnight = 44'066'670;  // 1971-05-26 00:00 -00:44:30, a Wednesday
  record::DaySummary summary(midnight * kSecond, 1);
  const std::vector<const char*> writers = {"forceday", "forceweekday", "resetdays",
                                            "forcemonthday", "game"};
  for (std::int64_t second = 1; second <= 86'400; second += 60) {
    for (std::size_t i = 0; i < writers.size(); ++i) {
      Play(summary, midnight + second, writers[i], static_cast<std::int32_t>(100'000 + i));
    }
  }
  for (const char* writer : writers) Play(summary, midnight + 86'400, writer, 999'999);
  const auto lines = summary.Lines((midnight + 86'400) * kSecond);
  testing_support::ClearTimeZone();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "day numbers by local day, 1971-05-26 00:00:00 Wednesday -00:44:30");
  EXPECT_EQ(lines[1], "                       to 1971-05-27 00:00:00 Thursday -00:44:30:");
  EXPECT_EQ(lines[2],
            "date       wday  start    end   most changes  force  month   week   game  reset");
  EXPECT_EQ(lines[4].rfind("at the last instant, 1971-05-27 00:00:00 Thursday -00:44:30: ", 0), 0u)
      << lines[4];
  for (const std::string& line : lines) EXPECT_LE(line.size(), text::kColumns) << line;
}

struct ProgressCase {
  const char* name;
  std::int64_t done;
  std::int64_t steps;
  const char* text;
};

class Progress : public ::testing::TestWithParam<ProgressCase> {};

// The local date the run has reached, and its share done rounded down: 100 % is the end alone.
TEST_P(Progress, TellsTheDateReachedAndTheShareDone) {
  testing_support::SetTimeZone("EST5");
  const std::int64_t now = (kSunday + 3 * 3600) * kSecond;  // 2026-12-19 22:00 local
  EXPECT_EQ(app::ProgressText({now, GetParam().done, GetParam().steps}), GetParam().text);
  testing_support::ClearTimeZone();
}

INSTANTIATE_TEST_SUITE_P(
    Shares, Progress,
    ::testing::Values(ProgressCase{"Start", 0, 1000, "simulating 2026-12-19   0 %"},
                      ProgressCase{"Partway", 374, 1000, "simulating 2026-12-19  37 %"},
                      ProgressCase{"AlmostAll", 999'999, 1'000'000, "simulating 2026-12-19  99 %"},
                      ProgressCase{"End", 1000, 1000, "simulating 2026-12-19 100 %"},
                      ProgressCase{"NoTicks", 0, 0, "simulating 2026-12-19 100 %"}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace devserver
