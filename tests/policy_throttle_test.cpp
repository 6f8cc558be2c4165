/*
 * Checks how often each policy may act, by firing the host's timers at chosen clock readings and
 * counting the forced writes. Each test runs once per policy, with that policy's members in the
 * config and its own interval. The tests expect the first call to act at once and set a deadline
 * one interval after its reading.
 */
#include "tests/policy_clock.h"

namespace {

using namespace testing_support;
using std::chrono::December;

struct PolicyCase {
  const char* name;
  std::string members;
  // In clock ticks, and it has to match the plugin's own throttle for this policy, since the tests
  // work out their deadlines from it.
  std::int64_t interval;
};

void PrintTo(const PolicyCase& c, std::ostream* out) { *out << c.name; }

// Each policy on its own, set to act at every due call.
const PolicyCase kPolicies[] = {
    {"forceday", R"("ForceDay": true, "DayToForce": 5)", 300 * kSecond},
    {"forceweekday", R"("FollowWeekCycle": true)", 60 * kSecond},
    {"resetdays", R"("ResetWhenReachDay": true, "DayToReset": -2147483648, "DayToSetWhenReset": 3)",
     60 * kSecond},
    {"forcemonthday", R"("FollowMonthDayNumber": true)", 300 * kSecond},
};

// Noon leaves room on both sides: even the reading an hour later falls on the same date.
const std::int64_t kStart =
    Ticks(std::chrono::sys_days{std::chrono::year{2025} / December / 21} + 12h);

class Throttle : public PolicyTest, public ::testing::WithParamInterface<PolicyCase> {
 protected:
  void SetUp() override {
    PolicyTest::SetUp();
    WriteConfig(QuietConfig(GetParam().members));
    // Config and clock are set before the load, so the plugin never sees the fixture's defaults.
    SetClock(kStart);
    LoadPlugin();
  }

  std::int64_t Interval() const { return GetParam().interval; }
};

TEST_P(Throttle, TheFirstCallActsAtOnce) {
  host_.FireTimers();
  EXPECT_EQ(ForcedUpdates(), 1u);
}

TEST_P(Throttle, ActsAtExactlyTheDeadlineAndNotOneTickBefore) {
  FireAt(kStart);
  FireAt(kStart + Interval() - kTick);
  EXPECT_EQ(ForcedUpdates(), 1u);
  FireAt(kStart + Interval());
  EXPECT_EQ(ForcedUpdates(), 2u);
}

// With a 60 second interval the late call comes at 12:01:07, so the next is due at 12:02:07, not
// at 12:02:00.
TEST_P(Throttle, TheNewDeadlineCountsFromTheLateReading) {
  FireAt(kStart);
  const std::int64_t late = kStart + Interval() + 7 * kSecond;
  FireAt(late);
  FireAt(late + Interval() - kTick);
  EXPECT_EQ(ForcedUpdates(), 2u);
  FireAt(late + Interval());
  EXPECT_EQ(ForcedUpdates(), 3u);
}

TEST_P(Throttle, SettingTheClockBackSilencesUntilTheOldDeadline) {
  FireAt(kStart);
  FireAt(kStart - 100 * kSecond);
  FireAt(kStart + Interval() - kTick);
  EXPECT_EQ(ForcedUpdates(), 1u);
  FireAt(kStart + Interval());
  EXPECT_EQ(ForcedUpdates(), 2u);
}

// An hour's jump brings one write, not one for each interval missed; a 300 second policy is next
// due at 13:05.
TEST_P(Throttle, SettingTheClockForwardActsAndCountsFromTheNewTime) {
  FireAt(kStart);
  const std::int64_t later = kStart + 3600 * kSecond;
  FireAt(later);
  FireAt(later + Interval() - kTick);
  EXPECT_EQ(ForcedUpdates(), 2u);
  FireAt(later + Interval());
  EXPECT_EQ(ForcedUpdates(), 3u);
}

TEST_P(Throttle, EveryActionWritesEvenWhenTheValueIsAlreadyThere) {
  for (int action = 0; action < 3; ++action) FireAt(kStart + action * Interval());
  const std::vector<std::int32_t> written = Written();
  // Stops the test here if a write is missing, before the indexing below.
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[1], written[0]);
  EXPECT_EQ(written[2], written[0]);
}

TEST_P(Throttle, AReloadStartsFromFreshDeadlines) {
  FireAt(kStart);
  host_.UnloadPlugin();
  LoadPlugin();
  // Far inside the first interval, so a second write shows that the old deadline went with the
  // unloaded plugin.
  FireAt(kStart + kTick);
  EXPECT_EQ(ForcedUpdates(), 2u);
}

// A due call without a world still uses up its interval, so restoring the world brings no write
// until the next deadline.
TEST_P(Throttle, WithoutAWorldNothingIsWrittenAndTheDeadlineStillMoves) {
  host_.Game().RemoveWorld();
  FireAt(kStart);
  EXPECT_EQ(ForcedUpdates(), 0u);
  host_.Game().RestoreWorld();
  FireAt(kStart + Interval() - kTick);
  EXPECT_EQ(ForcedUpdates(), 0u);
  FireAt(kStart + Interval());
  EXPECT_EQ(ForcedUpdates(), 1u);
  EXPECT_EQ(LiveBlocks(), 0u);
}

// The policy names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Policies, Throttle, ::testing::ValuesIn(kPolicies),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
