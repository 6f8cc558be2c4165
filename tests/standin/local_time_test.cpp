/*
 * Checks how _localtime64 turns seconds since 1970 into local time. Each test first builds a
 * ZoneFor, which sets the process-wide time zone until the end of the test body, so the results do
 * not depend on the machine's own zone. One parameterised test probes both ends of the convertible
 * range, and a single test checks the fields under a shifted zone.
 */
#include "platform/crt.h"
#include "tests/time_zone.h"

#include <gtest/gtest.h>

namespace {

// The zone for one test, then the system's again.
struct ZoneFor {
  explicit ZoneFor(const char* tz) { testing_support::SetTimeZone(tz); }
  ~ZoneFor() { testing_support::ClearTimeZone(); }
};

struct BoundCase {
  const char* name;
  __time64_t seconds;
  bool converts;
};

void PrintTo(const BoundCase& c, std::ostream* out) { *out << c.name; }

class LocalTimeBounds : public ::testing::TestWithParam<BoundCase> {};

// The C runtime converts from 1970 up to 3001-01-01 07:59:59 UTC and gives nothing outside.
TEST_P(LocalTimeBounds, ConvertOnlyInsideTheCRuntimesRange) {
  const ZoneFor zone("UTC0");
  const __time64_t seconds = GetParam().seconds;
  // Only null or not null is compared, so each limit is pinned by a pair of neighbours: 0 converts
  // and -1 does not.
  EXPECT_EQ(_localtime64(&seconds) != nullptr, GetParam().converts);
}

INSTANTIATE_TEST_SUITE_P(Bounds, LocalTimeBounds,
                         ::testing::Values(BoundCase{"epoch", 0, true},
                                           BoundCase{"before_epoch", -1, false},
                                           BoundCase{"last_convertible", 32'535'244'799, true},
                                           BoundCase{"past_the_last", 32'535'244'800, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(LocalTime, ConvertsInTheProcesssTimeZone) {
  // In this form the offset is what is added to local time to reach UTC, so -13 lies 13 hours
  // ahead: Sunday 12:00 UTC becomes Monday the 22nd, 01:00.
  const ZoneFor zone("AAA-13");
  const __time64_t seconds = 1'766'318'400;  // 2025-12-21 12:00 UTC, a Sunday
  const std::tm* local = _localtime64(&seconds);
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->tm_wday, 1);
  EXPECT_EQ(local->tm_mday, 22);
  EXPECT_EQ(local->tm_hour, 1);
}

}  // namespace
