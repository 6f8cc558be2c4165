// The development server's small pieces: local time text, the password comparison, the
// cleaning of outside text for the log.
#include "devserver/rcon/password.h"
#include "devserver/text/local_time_text.h"
#include "devserver/text/log_text.h"
#include "platform/wall_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace devserver {
namespace {

// Expected instants are written in seconds since 1970 and scaled to ticks with this.
constexpr std::int64_t kTicks = platform::kTicksPerSecond;

// The process's zone for one test, put back afterwards.
class InZone {
 public:
  // The old value is copied into a string before setenv, since the pointer from getenv need not
  // survive the change. tzset then makes the C library take up the new zone.
  explicit InZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  // Runs on every way out of a test, a failed ASSERT included, so the zone does not leak into the
  // tests that follow.
  ~InZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      // A variable that was not set is removed again; setting it to an empty text would not be the
      // same state.
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Empty when TZ was not set, which is distinct from TZ set to an empty text.
  std::optional<std::string> saved_;
};

struct LocalTimeCase {
  const char* text;
  // POSIX form, where the number is what must be added to local time to get UTC. "XST-9" is thus
  // nine hours ahead and its instant lies 9 * 3600 s earlier than the same text in UTC; "EST5EDT"
  // adds five hours in December and four in July.
  const char* tz;
  std::optional<std::int64_t> seconds;  // since 1970 UTC; none: refused
};

class ParseLocalTimeCase : public ::testing::TestWithParam<LocalTimeCase> {};

TEST_P(ParseLocalTimeCase, GivesTheInstantInTheZone) {
  // Must stand before the parsing and live to the end of the test, as the zone holds only while
  // this object does.
  const InZone zone(GetParam().tz);
  const auto ticks = text::ParseLocalTime(GetParam().text);
  if (!GetParam().seconds) {
    EXPECT_FALSE(ticks.has_value()) << *ticks;
    return;
  }
  ASSERT_TRUE(ticks.has_value());
  EXPECT_EQ(*ticks, *GetParam().seconds * kTicks);
}

// 2026-12-20 23:59:30 UTC is 1'797'811'170 s since 1970.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseLocalTimeCase,
    ::testing::Values(
        LocalTimeCase{"2026-12-20T23:59:30", "UTC0", 1'797'811'170},
        LocalTimeCase{"2026-12-20 23:59:30", "UTC0", 1'797'811'170},
        LocalTimeCase{"2026-12-20T23:59", "UTC0", 1'797'811'140},
        LocalTimeCase{"2026-12-20T23:59:30", "XST-9", 1'797'811'170 - 9 * 3600},
        LocalTimeCase{"2026-12-20T23:59:30", "EST5EDT,M3.2.0,M11.1.0", 1'797'811'170 + 5 * 3600},
        // Summer time in the same zone.
        LocalTimeCase{"2026-07-01T12:00:00", "EST5EDT,M3.2.0,M11.1.0", 1'782'907'200 + 4 * 3600},
        LocalTimeCase{"2026-02-30T12:00:00", "UTC0", std::nullopt},
        LocalTimeCase{"2026-13-01T12:00:00", "UTC0", std::nullopt},
        LocalTimeCase{"2026-12-20T24:00:00", "UTC0", std::nullopt},
        LocalTimeCase{"2026-12-20T23:59:30Z", "UTC0", std::nullopt},
        LocalTimeCase{"2026-12-20", "UTC0", std::nullopt}, LocalTimeCase{"", "UTC0", std::nullopt},
        LocalTimeCase{"yesterday", "UTC0", std::nullopt},
        // The last seconds before 1970: mktime's -1 for a failure refused the last of them.
        LocalTimeCase{"1969-12-31T23:59:59", "UTC0", -1},
        LocalTimeCase{"1969-12-31T23:59:58", "UTC0", -2},
        LocalTimeCase{"1969-12-31T23:59:59+00:00", "UTC0", -1},
        // The hour that repeats when summer time ends: the first of its two instants, or the
        // one the offset names; an offset the zone does not have then names none.
        LocalTimeCase{"2027-10-31T02:30", "Europe/Paris", 1'824'942'600},
        LocalTimeCase{"2027-10-31T02:30+02:00", "Europe/Paris", 1'824'942'600},
        LocalTimeCase{"2027-10-31 02:30+01:00", "Europe/Paris", 1'824'946'200},
        LocalTimeCase{"2027-10-31T02:30+05:00", "Europe/Paris", std::nullopt},
        LocalTimeCase{"2026-12-20T23:59:30+00:00", "UTC0", 1'797'811'170},
        LocalTimeCase{"2026-12-20T23:59:30+15:00", "UTC0", std::nullopt},
        // The day Apia skipped.
        LocalTimeCase{"2011-12-30T12:00", "Pacific/Apia", std::nullopt}));

// Before, the hour that occurs twice was read as +01:00 or +02:00 by what the C library had
// been asked just before: --clock and the console's clock disagreed.
TEST(ReadLocalTime, AnHourThatOccursTwiceIsReadTheSameWhateverCameBeforeAndNamed) {
  const InZone zone("Europe/Paris");
  const std::string text = "2027-10-31T02:30";
  const std::optional<std::int64_t> alone = text::ParseLocalTime(text);
  for (const char* before : {"2027-01-15T12:00", "2027-07-15T12:00", "2027-10-31T03:30"}) {
    text::ParseLocalTime(before);
    EXPECT_EQ(text::ParseLocalTime(text), alone) << before;
  }
  EXPECT_EQ(text::ReadLocalTime(text).note,
            "2027-10-31 02:30 occurs twice in Europe/Paris, at +02:00 and at +01:00: taken as the "
            "first (+02:00); write 2027-10-31T02:30+01:00 for the second");
  EXPECT_EQ(text::ReadLocalTime("2027-10-31T03:30").note, "");
  EXPECT_EQ(text::LocalTimeProblem("2027-10-31T02:30+05:00"),
            "2027-10-31 02:30 in Europe/Paris is at +02:00 or +01:00, not +05:00");
}

// 23:59:30 UTC is 08:59:30 on the next day nine hours ahead, so the date and weekday move too.
// Tick -1 has to round down to second -1, which gives 08:59:59; rounding toward zero would give
// 09:00:00.
TEST(FormatLocalTime, GivesDateTimeAndWeekdayInTheZone) {
  const InZone zone("XST-9");
  EXPECT_EQ(text::FormatLocalTime(1'797'811'170 * kTicks), "2026-12-21 08:59:30 Monday");
  // Ticks before a whole second belong to it, also before 1970.
  EXPECT_EQ(text::FormatLocalTime(-1), "1970-01-01 08:59:59 Thursday");
}

struct EqualsCase {
  const char* a;
  const char* b;
  bool equal;
};

class ConstantTimeEqualsCase : public ::testing::TestWithParam<EqualsCase> {};

// Both orders are checked, so that a text of another length is refused whether it comes first or
// second.
TEST_P(ConstantTimeEqualsCase, IsPlainEquality) {
  EXPECT_EQ(rcon::ConstantTimeEquals(GetParam().a, GetParam().b), GetParam().equal);
  EXPECT_EQ(rcon::ConstantTimeEquals(GetParam().b, GetParam().a), GetParam().equal);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, ConstantTimeEqualsCase,
    ::testing::Values(EqualsCase{"", "", true}, EqualsCase{"secret", "secret", true},
                      EqualsCase{"secret", "secreT", false}, EqualsCase{"secret", "secret ", false},
                      EqualsCase{"secret", "", false}, EqualsCase{"abc", "ab", false}));

// The view is given its length of 3 to keep the zero byte; as a plain C string, like those in the
// table above, it would end at "ab" and equal the other text.
TEST(ConstantTimeEquals, ABytePastTheShorterTextIsNotTakenForPadding) {
  EXPECT_FALSE(rcon::ConstantTimeEquals(std::string_view("ab\0", 3), "ab"));
}

TEST(RconPasswordFind, TheEnvironmentGivesItWhenNoFileIsNamed) {
  spdlog::logger log("test");
  setenv("HOROLANE_RCON_PASSWORD", "env secret", 1);
  const auto found = rcon::Password::Find("", log);
  unsetenv("HOROLANE_RCON_PASSWORD");
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(found->Matches("env secret"));
  EXPECT_FALSE(found->Matches("env secre"));
  EXPECT_FALSE(rcon::Password::Find("", log).has_value());
}

struct PrintableCase {
  std::string in;
  // Counts the bytes kept from the input; the "..." that marks a cut comes on top, so "abcdef"
  // with 3 gives six characters.
  std::size_t limit;
  std::string out;
};

class PrintableText : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableText, KeepsOneLineOfBoundedLength) {
  EXPECT_EQ(text::Printable(GetParam().in, GetParam().limit), GetParam().out);
}

// Line breaks, the escape byte and 0x7f each become one "?", so an outside text can't start a log
// line of its own or drive a terminal. What follows the escape byte, "[2J", stays as harmless
// letters, and valid UTF-8 beyond ASCII stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Texts, PrintableText,
    ::testing::Values(PrintableCase{"day.set 42", 200, "day.set 42"},
                      PrintableCase{"day.set 1\nfake log line", 200, "day.set 1?fake log line"},
                      PrintableCase{"a\rb\x1b[2Jc\x7f", 200, "a?b?[2Jc?"},
                      PrintableCase{"abcdef", 3, "abc..."},
                      PrintableCase{"jour \xc3\xa9t\xc3\xa9", 200, "jour \xc3\xa9t\xc3\xa9"}));

}  // namespace
}  // namespace devserver
