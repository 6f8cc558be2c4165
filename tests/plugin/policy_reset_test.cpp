/*
 * Checks the policy that sets the day back once it reaches a limit, and how it shares the game
 * with the day.set command and with the other policies. The tests set a day, move the clock with
 * FireAt and read the forced updates to see which checks wrote. A check is due at the first call
 * and then once a minute, so the steps in time decide the outcome as much as the day does.
 */
#include "tests/plugin/policy_clock.h"

namespace {

using namespace testing_support;

constexpr std::int64_t kStart = 17'662'176'000'000'000;
constexpr std::int64_t kMinute = 60 * kSecond;

std::string ResetConfig(std::int32_t day_to_reset, std::int32_t day_to_set) {
  return QuietConfig(R"("ResetWhenReachDay": true, "DayToReset": )" + std::to_string(day_to_reset) +
                     R"(, "DayToSetWhenReset": )" + std::to_string(day_to_set));
}

struct ResetCase {
  const char* name;
  std::int32_t day_to_reset;
  std::int32_t day_to_set;
  std::int32_t day;
  // True when day is equal to or above day_to_reset, compared as signed numbers: a limit of -5
  // resets at -5 but not at -6.
  bool resets;
};

void PrintTo(const ResetCase& c, std::ostream* out) { *out << c.name; }

class ResetCheck : public PolicyTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetCheck, WritesOnlyAtOrAboveTheLimit) {
  const ResetCase& c = GetParam();
  WriteConfig(ResetConfig(c.day_to_reset, c.day_to_set));
  LoadPlugin();
  // Set after the load and before the first firing, so the first check already sees this day.
  host_.Game().SetDayNumber(c.day);
  FireAt(kStart);
  EXPECT_EQ(Written(),
            c.resets ? std::vector<std::int32_t>{c.day_to_set} : std::vector<std::int32_t>{});
  // Below the limit the day must stay exactly as it was.
  EXPECT_EQ(Day(), c.resets ? c.day_to_set : c.day);
}

INSTANTIATE_TEST_SUITE_P(Limits, ResetCheck,
                         ::testing::Values(ResetCase{"below", 10, 1, 9, false},
                                           ResetCase{"at", 10, 1, 10, true},
                                           ResetCase{"above", 10, 1, 11, true},
                                           ResetCase{"zero_limit_at_zero", 0, 5, 0, true},
                                           ResetCase{"zero_limit_below", 0, 5, -1, false},
                                           ResetCase{"negative_limit_at", -5, 2, -5, true},
                                           ResetCase{"negative_limit_below", -5, 2, -6, false},
                                           ResetCase{"largest_day", 10, 1, 2147483647, true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

class Reset : public PolicyTest {};

TEST_F(Reset, ADayReachedBetweenChecksIsResetAtTheNextCheck) {
  WriteConfig(ResetConfig(10, 1));
  LoadPlugin();
  host_.Game().SetDayNumber(9);
  FireAt(kStart);
  host_.Game().SetDayNumber(10);
  // The first check found 9 and wrote nothing, yet it still started the minute. Half a minute
  // later the day is 10, but no check is due.
  FireAt(kStart + kMinute / 2);
  EXPECT_TRUE(Written().empty());
  FireAt(kStart + kMinute);
  EXPECT_EQ(Written(), std::vector<std::int32_t>{1});
}

TEST_F(Reset, AValueToSetAtOrAboveTheLimitIsWrittenAgainEveryMinute) {
  WriteConfig(ResetConfig(5, 8));
  LoadPlugin();
  host_.Game().SetDayNumber(5);
  // The value written, 8, is itself above the limit of 5, so each of the three checks finds the
  // limit reached again.
  for (int minute = 0; minute < 3; ++minute) FireAt(kStart + minute * kMinute);
  EXPECT_EQ(Written(), (std::vector<std::int32_t>{8, 8, 8}));
}

TEST_F(Reset, ADaySetByCommandBelowTheLimitStands) {
  WriteConfig(ResetConfig(10, 1));
  LoadPlugin();
  host_.RunConsole(u"day.set 3");
  FireAt(kStart);
  EXPECT_EQ(Day(), 3);
  // The single entry is the command's own update; the check that follows adds none.
  EXPECT_EQ(Written(), std::vector<std::int32_t>{3});
}

TEST_F(Reset, WithoutAGameStateNothingIsReadOrWritten) {
  // With a limit of 0, a missing day taken as zero would count as reached and cause a write.
  WriteConfig(ResetConfig(0, 1));
  LoadPlugin();
  host_.Game().RemoveGameState();
  FireAt(kStart);
  EXPECT_TRUE(Written().empty());
}

class Together : public PolicyTest {};

TEST_F(Together, ForceDayAndWeekdayAlternateOnTheirOwnRhythms) {
  WriteConfig(QuietConfig(R"("ForceDay": true, "DayToForce": 100, "FollowWeekCycle": true)"));
  LoadPlugin();
  // A Sunday; the host fires every 30 seconds for ten minutes.
  const std::int64_t sunday =
      Ticks(std::chrono::sys_days{std::chrono::year{2025} / std::chrono::December / 21} + 12h);
  for (int second = 0; second <= 600; second += 30) FireAt(sunday + second * kSecond);
  // ForceDay is due every 300 seconds, the weekday every 60. At 0, 300 and 600 seconds both write,
  // 100 first and then 7; at the full minutes between them only 7 is written, and the half minutes
  // write nothing. That gives three times 100 and eleven times 7.
  EXPECT_EQ(Written(), (std::vector<std::int32_t>{100, 7, 7, 7, 7, 7, 100, 7, 7, 7, 7, 7, 100, 7}));
}

}  // namespace
