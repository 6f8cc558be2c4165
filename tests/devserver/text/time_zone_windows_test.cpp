// The zone on Windows, as the C runtime the plugin uses reads TZ: a plain name and offset is
// read right; anything with summer time, or of another shape, is read with US dates whatever
// its rule, and is named so. Without TZ, the Windows zone by name.
#include "devserver/text/time_zone_name.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace devserver_test {
namespace {

namespace text = devserver::text;

// TZ for the test's length, as the server would find it at its start.
class WithTz {
 public:
  explicit WithTz(const std::string& tz) {
    _putenv(("TZ=" + tz).c_str());
    _tzset();
  }
  ~WithTz() {
    _putenv("TZ=");
    _tzset();
  }
};

TEST(TimeZoneOnWindows, ATzIsNamedWithWhatTheRuntimeMakesOfIt) {
  const std::string us_dates =
      "with summer time from the second Sunday of March to the first Sunday of November (US "
      "dates)";
  const struct {
    const char* tz;
    std::string reading;  // empty: read right, no warning
  } cases[] = {
      {"UTC0", ""},
      {"UTC", ""},
      {"JST-9", ""},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "UTC+01:00 " + us_dates},
      {"EST5EDT", "UTC-05:00 " + us_dates},
      {"Europe/Paris", "UTC+00:00 " + us_dates},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    const WithTz tz(c.tz);
    const std::string problem = text::TimeZoneProblem(c.tz);
    if (c.reading.empty()) {
      EXPECT_EQ(problem, "");
      continue;
    }
    EXPECT_EQ(problem, "TZ \"" + std::string(c.tz) +
                           "\" is read by Windows' C runtime, the plugin's, as " + c.reading +
                           ", whatever its text says: unset TZ to preview in the Windows zone, "
                           "which changes with tzutil /s");
    EXPECT_EQ(text::ZoneInUse(), "TZ " + std::string(c.tz));
    EXPECT_EQ(text::ChartZoneName(),
              std::string(c.tz) + " as Windows' C runtime reads it, " + c.reading);
    EXPECT_EQ(text::SummaryZoneLine(),
              "local days by TZ as Windows' C runtime reads it: " + c.reading);
  }
}

TEST(TimeZoneOnWindows, WithoutTzTheWindowsZoneIsNamed) {
  const std::string zone = text::SystemZoneName();
  ASSERT_FALSE(zone.empty());
  EXPECT_EQ(text::ZoneInUse(), "Windows zone " + zone + ", TZ unset");
  EXPECT_EQ(text::ChartZoneName(), "the Windows zone " + zone + " (TZ unset)");
  EXPECT_EQ(text::SummaryZoneLine(), "local days of the Windows zone " + zone + " (TZ unset)");
}

}  // namespace
}  // namespace devserver_test
