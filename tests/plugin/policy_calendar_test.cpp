/*
 * Checks the two policies that follow the server's calendar: weekday, written as 1 for Monday to 7
 * for Sunday, and day of the month. Each test sets a time zone, writes a configuration, loads the
 * plugin and then moves the clock with FireAt, which also fires the timers. The written days are
 * read back from the forced updates. Further tests cross local midnight and visit a date for which
 * there is no local time.
 */
#include "tests/plugin/policy_clock.h"

namespace {

using namespace testing_support;
using std::chrono::December;
using std::chrono::February;
using std::chrono::January;
using std::chrono::sys_days;
using std::chrono::year;

constexpr const char* kWeekday = R"("FollowWeekCycle": true)";
constexpr const char* kMonthDay = R"("FollowMonthDayNumber": true)";

struct CalendarCase {
  const char* name;
  const char* policy;  // the members that switch it on
  const char* zone;
  // A UTC instant; the expected value comes from the local date after the zone is applied.
  Instant utc;
  std::int32_t written;
};

// Found by GoogleTest through the type's namespace; failures then show the case name in place of
// raw bytes.
void PrintTo(const CalendarCase& c, std::ostream* out) { *out << c.name; }

// The zones with an offset put the local date on the other side of midnight from UTC. Sunday 12:00
// UTC is Monday 01:00 at thirteen hours ahead, so 1 is written; Monday 05:00 UTC is Sunday 18:00
// at eleven hours behind, so 7 is written.
class Calendar : public PolicyTest, public ::testing::WithParamInterface<CalendarCase> {};

TEST_P(Calendar, FollowsTheLocalDateOfTheServer) {
  SetZone(GetParam().zone);
  WriteConfig(QuietConfig(GetParam().policy));
  LoadPlugin();
  FireAt(Ticks(GetParam().utc));
  EXPECT_EQ(Written(), std::vector<std::int32_t>{GetParam().written});
}

// 2025-12-21 is a Sunday, written as 7. AAA-13 is thirteen hours ahead of UTC, BBB+11 eleven
// behind.
INSTANTIATE_TEST_SUITE_P(
    Zones, Calendar,
    ::testing::Values(
        CalendarCase{"sunday_utc", kWeekday, "UTC0", sys_days{year{2025} / December / 21} + 12h, 7},
        CalendarCase{"monday_utc", kWeekday, "UTC0", sys_days{year{2025} / December / 22} + 12h, 1},
        CalendarCase{"saturday_utc", kWeekday, "UTC0", sys_days{year{2025} / December / 27} + 12h,
                     6},
        CalendarCase{"monday_ahead_of_a_utc_sunday", kWeekday, "AAA-13",
                     sys_days{year{2025} / December / 21} + 12h, 1},
        CalendarCase{"sunday_behind_a_utc_monday", kWeekday, "BBB+11",
                     sys_days{year{2025} / December / 22} + 5h, 7},
        CalendarCase{"first_utc", kMonthDay, "UTC0", sys_days{year{2026} / January / 1} + 12h, 1},
        CalendarCase{"thirty_first_utc", kMonthDay, "UTC0",
                     sys_days{year{2026} / January / 31} + 12h, 31},
        CalendarCase{"first_ahead_of_utc", kMonthDay, "AAA-13",
                     sys_days{year{2026} / January / 31} + 12h, 1},
        CalendarCase{"thirty_first_behind_utc", kMonthDay, "BBB+11",
                     sys_days{year{2026} / February / 1} + 5h, 31}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

class Midnight : public PolicyTest {};

TEST_F(Midnight, TheNewWeekdayIsWrittenWithinAMinuteOfLocalMidnight) {
  SetZone("AAA-13");
  WriteConfig(QuietConfig(kWeekday));
  LoadPlugin();
  // Sunday 23:59:30 local.
  const std::int64_t start = Ticks(sys_days{year{2025} / December / 21} + 10h + 59min + 30s);
  // Of the thirteen calls only two are due: the first at 23:59:30 writes 7, and the one sixty
  // seconds later, at 00:00:30, writes 1.
  for (int second = 0; second <= 60; second += 5) FireAt(start + second * kSecond);
  EXPECT_EQ(Written(), (std::vector<std::int32_t>{7, 1}));
}

TEST_F(Midnight, TheNewMonthDayIsWrittenWithinFiveMinutesOfLocalMidnight) {
  SetZone("BBB+11");
  WriteConfig(QuietConfig(kMonthDay));
  LoadPlugin();
  // January 31st 23:58 local.
  const std::int64_t start = Ticks(sys_days{year{2026} / February / 1} + 10h + 58min);
  // This policy waits five minutes between writes: 31 at 23:58, then 1 at 00:03. The calls between
  // them write nothing, even those past midnight.
  for (int second = 0; second <= 300; second += 10) FireAt(start + second * kSecond);
  EXPECT_EQ(Written(), (std::vector<std::int32_t>{31, 1}));
}

struct NoLocalTimeCase {
  const char* name;
  std::string members;
  std::int32_t value_in_2025;  // written on 2025-12-21, a Sunday
};

void PrintTo(const NoLocalTimeCase& c, std::ostream* out) { *out << c.name; }

class NoLocalTime : public PolicyTest, public ::testing::WithParamInterface<NoLocalTimeCase> {};

// Past 3001-01-01 07:59:59 UTC the C runtime gives no local time: nothing is written. A clock
// that went there by mistake and is set back to 2025, more than an interval before the
// deadline that call set, makes the policy write at once.
TEST_P(NoLocalTime, WritesNothingAndActsAtOnceWhenTheClockComesBack) {
  // No zone is set here, so the fixture's UTC0 holds and midnight UTC on the 21st is also the
  // local date.
  WriteConfig(QuietConfig(GetParam().members));
  LoadPlugin();
  // One second past the last instant that has a local time.
  FireAt(Ticks(sys_days{year{3001} / January / 1} + 8h));
  EXPECT_TRUE(Written().empty());
  FireAt(Ticks(sys_days{year{2025} / December / 21}));
  EXPECT_EQ(Written(), (std::vector<std::int32_t>{GetParam().value_in_2025}));
}

INSTANTIATE_TEST_SUITE_P(
    Policies, NoLocalTime,
    ::testing::Values(NoLocalTimeCase{"forceweekday", R"("FollowWeekCycle": true)", 7},
                      NoLocalTimeCase{"forcemonthday", R"("FollowMonthDayNumber": true)", 21}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
