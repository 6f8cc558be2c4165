#include "tests/plugin/policy_clock.h"

#include <limits>
#include <tuple>

namespace {

using namespace testing_support;
using std::chrono::December;

struct PolicyCase {
  const char* name;
  std::string members;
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

const std::int64_t kStart =
    Ticks(std::chrono::sys_days{std::chrono::year{2025} / December / 21} + 12h);

class Throttle : public PolicyTest, public ::testing::WithParamInterface<PolicyCase> {
 protected:
  void SetUp() override {
    PolicyTest::SetUp();
    WriteConfig(QuietConfig(GetParam().members));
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

TEST_P(Throttle, TheNewDeadlineCountsFromTheLateReading) {
  FireAt(kStart);
  const std::int64_t late = kStart + Interval() + 7 * kSecond;
  FireAt(late);
  FireAt(late + Interval() - kTick);
  EXPECT_EQ(ForcedUpdates(), 2u);
  FireAt(late + Interval());
  EXPECT_EQ(ForcedUpdates(), 3u);
}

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
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[1], written[0]);
  EXPECT_EQ(written[2], written[0]);
}

TEST_P(Throttle, AReloadStartsFromFreshDeadlines) {
  FireAt(kStart);
  host_.UnloadPlugin();
  LoadPlugin();
  FireAt(kStart + kTick);
  EXPECT_EQ(ForcedUpdates(), 2u);
}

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

INSTANTIATE_TEST_SUITE_P(Policies, Throttle, ::testing::ValuesIn(kPolicies),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A wall clock corrected backwards while a deadline is pending, read as how far before the
// deadline the clock then stands.
struct StepBack {
  const char* name;
  std::int64_t intervals;  // whole intervals before the deadline
  std::int64_t extra;      // and so many ticks more
  bool acts;               // at once, rather than at the old deadline
};

const StepBack kStepsBack[] = {
    {"LessThanAnInterval", 1, -kTick, false},
    {"ExactlyAnInterval", 1, 0, false},
    {"MoreThanAnInterval", 1, kTick, true},
    {"AYear", 0, 365 * 86'400 * kSecond, true},
};

class ClockSteppedBack : public PolicyTest,
                         public ::testing::WithParamInterface<std::tuple<PolicyCase, StepBack>> {
 protected:
  void SetUp() override {
    PolicyTest::SetUp();
    WriteConfig(QuietConfig(Policy().members));
    SetClock(kStart);
    LoadPlugin();
  }

  const PolicyCase& Policy() const { return std::get<0>(GetParam()); }
  const StepBack& Step() const { return std::get<1>(GetParam()); }
};

TEST_P(ClockSteppedBack, ActsAtOnceOnlyWhenMoreThanAnIntervalBeforeTheDeadline) {
  const std::int64_t interval = Policy().interval;
  const std::int64_t deadline = kStart + interval;
  FireAt(kStart);
  FireAt(kStart + interval / 2);
  const std::int64_t stepped = deadline - Step().intervals * interval - Step().extra;
  FireAt(stepped);
  EXPECT_EQ(ForcedUpdates(), Step().acts ? 2u : 1u);
  // Acted: the deadline counts from the stepped reading. Waiting: silent no longer than until
  // the old deadline, as after any action.
  const std::int64_t next = Step().acts ? stepped + interval : deadline;
  FireAt(next - kTick);
  EXPECT_EQ(ForcedUpdates(), Step().acts ? 2u : 1u);
  FireAt(next);
  EXPECT_EQ(ForcedUpdates(), Step().acts ? 3u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Policies, ClockSteppedBack,
                         ::testing::Combine(::testing::ValuesIn(kPolicies),
                                            ::testing::ValuesIn(kStepsBack)),
                         [](const auto& param_info) {
                           return std::string(std::get<0>(param_info.param).name) + "_" +
                                  std::get<1>(param_info.param).name;
                         });

}  // namespace

// The ends of the tick range, where a deadline less its interval or a reading plus it would
// overflow if worked out carelessly (the sanitizer build turns that into a failure).
class TickRangeEnds : public PolicyTest {};

TEST_F(TickRangeEnds, TheThrottleHoldsAtTheSmallestAndLargestReadings) {
#if defined(_WIN32)
  GTEST_SKIP() << "the MinGW plugin reads the clock through a system_clock of nanoseconds, "
                  "whose 64 bits end in 2262";
#endif
  WriteConfig(QuietConfig(kPolicies[0].members));
  SetClock(kStart);
  LoadPlugin();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  FireAt(kMin);  // more than an interval before the first deadline, 0
  FireAt(kMin + kTick);
  EXPECT_EQ(ForcedUpdates(), 1u);
  FireAt(kMax);  // the deadline stops at the largest reading
  FireAt(kMax);
  FireAt(kMin);
  EXPECT_EQ(ForcedUpdates(), 4u);
}
