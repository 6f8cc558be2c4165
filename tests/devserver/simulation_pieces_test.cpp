// The pieces of a simulation on their own: the duration text, the watch for writers that
// overwrite one another, the day summary.
#include "devserver/sim/conflict_watch.h"
#include "devserver/sim/day_summary.h"
#include "devserver/text/duration_text.h"
#include "platform/wall_clock.h"
#include "tests/time_zone.h"

#include <gtest/gtest.h>

#include <optional>

namespace devserver {
namespace {

// Instants and durations in these tests are written in seconds and multiplied by this, because the
// code under test counts in ticks.
constexpr std::int64_t kSecond = platform::kTicksPerSecond;

// One duration text with the length it must give. A bare number counts as seconds, so "3600" and
// 3600 belong together.
struct DurationCase {
  const char* text;
  std::optional<std::int64_t> seconds;  // none: refused
};

class DurationText : public ::testing::TestWithParam<DurationCase> {};

// An empty expectation means that the text must be refused, not read as zero.
TEST_P(DurationText, GivesTicksOrNothing) {
  const auto ticks = ParseDuration(GetParam().text);
  if (!GetParam().seconds) {
    // gtest evaluates the streamed operand only when the check fails, and then `ticks` holds a
    // value, so the dereference is sound.
    EXPECT_FALSE(ticks.has_value()) << *ticks;
    // Leaving here keeps the code below from dereferencing the empty expectation.
    return;
  }
  // ASSERT ends the test on an empty result, before the next line dereferences it.
  ASSERT_TRUE(ticks.has_value());
  EXPECT_EQ(*ticks, *GetParam().seconds * kSecond);
}

// The longest accepted length is 36525 days: one day more is refused. That product is
// 3'155'760'000 and passes 32 bits, hence the LL. A fraction works with a unit, 1.5d being 129'600
// s like 36h, while zero, signs, inner spaces, exponents and unknown or doubled units are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, DurationText,
    ::testing::Values(DurationCase{"90m", 5400}, DurationCase{"36h", 129'600},
                      DurationCase{"14d", 1'209'600}, DurationCase{"3600", 3600},
                      DurationCase{"45s", 45}, DurationCase{"1.5d", 129'600},
                      DurationCase{"36525d", 36525LL * 86'400},
                      DurationCase{"36526d", std::nullopt}, DurationCase{"0", std::nullopt},
                      DurationCase{"0d", std::nullopt}, DurationCase{"-1d", std::nullopt},
                      DurationCase{"+1d", std::nullopt}, DurationCase{"1w", std::nullopt},
                      DurationCase{"1 d", std::nullopt}, DurationCase{"d", std::nullopt},
                      DurationCase{"", std::nullopt}, DurationCase{"1e3", std::nullopt},
                      DurationCase{"inf", std::nullopt}, DurationCase{"nan", std::nullopt},
                      DurationCase{"1dd", std::nullopt}));

// Takes whole seconds and scales them to ticks, so writes given the same `second` fall in the same
// tick.
DayWrite At(std::int64_t second, const char* writer, std::int32_t day) {
  return {second * kSecond, writer, day};
}

// The last write in the list is the one that stands, here 7.
TEST(ConflictWatch, NamesEachPatternOnceWithWhatStood) {
  ConflictWatch watch;
  const std::vector<DayWrite> tick = {At(1, "forceday", 100), At(1, "forceweekday", 7)};
  EXPECT_EQ(watch.Check(tick),
            (std::vector<std::string>{"forceday wrote 100 and forceweekday wrote 7 in the same "
                                      "tick; 7 stands"}));
  // The watch remembers what it has named, so the same instance must see both calls: a fresh one
  // would name the pair again.
  EXPECT_TRUE(watch.Check(tick).empty());
  // Another value is another pattern.
  EXPECT_EQ(watch.Check({At(2, "forceday", 100), At(2, "forceweekday", 1)}).size(), 1u);
}

// A conflict needs two different writers and two different values in one tick. Each call lacks one
// of these, so the shared watch has nothing to remember between them.
TEST(ConflictWatch, SameValuesOneWriterOrOneWriteAreNoConflict) {
  ConflictWatch watch;
  EXPECT_TRUE(watch.Check({At(1, "forceday", 7), At(1, "forceweekday", 7)}).empty());
  EXPECT_TRUE(watch.Check({At(1, "console", 3), At(1, "console", 4)}).empty());
  EXPECT_TRUE(watch.Check({At(1, "forceday", 7)}).empty());
  EXPECT_TRUE(watch.Check({}).empty());
}

// Each earlier write is paired with the last one, not with its neighbour: 366 and 100 are both set
// against 1, in the order of writing.
TEST(ConflictWatch, EveryOverwrittenWriteIsSetAgainstTheOneThatStood) {
  ConflictWatch watch;
  EXPECT_EQ(watch.Check({At(1, "game", 366), At(1, "forceday", 100), At(1, "resetdays", 1)}),
            (std::vector<std::string>{
                "game wrote 366 and resetdays wrote 1 in the same tick; 1 stands",
                "forceday wrote 100 and resetdays wrote 1 in the same tick; 1 stands"}));
}

// The game's day changes each round and never equals -1, so all 1100 rounds are new patterns. 1000
// are named, the next gives the closing line and the remaining 99 give nothing: 1001 lines.
TEST(ConflictWatch, StopsNamingAfterABoundWithOneLineSayingSo) {
  ConflictWatch watch;
  std::size_t warnings = 0;
  for (std::int32_t day = 0; day < 1100; ++day) {
    warnings += watch.Check({At(day, "game", day), At(day, "forceday", -1)}).size();
  }
  EXPECT_EQ(warnings, 1001u);
}

// Rows are cut at local midnight, so the zone is fixed to UTC for the expected dates and offsets
// to hold on any machine.
class DaySummaryTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::SetTimeZone("UTC0"); }
  void TearDown() override { testing_support::ClearTimeZone(); }
};

// 2026-12-20 00:00:00 UTC, a Sunday.
constexpr std::int64_t kSunday = 1'797'724'800;

// The 9 written on Sunday at 13:00 is carried through Monday and Tuesday as both start and end. On
// Wednesday the console's 2 stands for a minute until forceday writes 9 again, so that row shows 9
// twice and only the writers' counts tell of the change.
TEST_F(DaySummaryTest, DaysWithoutWritesKeepTheDayThatStood) {
  DaySummary summary(kSunday * kSecond + 12 * 3600 * kSecond, 5);
  summary.Record(At(kSunday + 13 * 3600, "forceday", 9));
  summary.Record(At(kSunday + 3 * 86'400 + 60, "console", 2));
  summary.Record(At(kSunday + 3 * 86'400 + 120, "forceday", 9));
  EXPECT_EQ(summary.Lines((kSunday + 3 * 86'400 + 3600) * kSecond),
            (std::vector<std::string>{
                "day numbers by local day, 2026-12-20 12:00:00 Sunday +00:00 to 2026-12-23 "
                "01:00:00 Wednesday +00:00:",
                "date        weekday    start     end  console  forceday",
                "2026-12-20  Sunday         5       9        0         1",
                "2026-12-21  Monday         9       9        0         0",
                "2026-12-22  Tuesday        9       9        0         0",
                "2026-12-23  Wednesday      9       9        1         1"}));
}

// Without a recorded write there are no writer columns, and the day given at construction is both
// start and end.
TEST_F(DaySummaryTest, ARunWithinOneDayHasOneRow) {
  const DaySummary summary(kSunday * kSecond, -3);
  EXPECT_EQ(summary.Lines((kSunday + 60) * kSecond),
            (std::vector<std::string>{
                "day numbers by local day, 2026-12-20 00:00:00 Sunday +00:00 to 2026-12-20 "
                "00:01:00 Sunday +00:00:",
                "date        weekday    start     end", "2026-12-20  Sunday        -3      -3"}));
}

}  // namespace
}  // namespace devserver
