// The bounded rate of the log lines that any peer can cause, in virtual time.
#include "devserver/rcon/log_limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <regex>
#include <string>
#include <vector>

namespace devserver {
namespace {

using namespace std::chrono_literals;
using Clock = rcon::LogLimiter::Clock;
using spdlog::level::info;
using spdlog::level::warn;

const Clock::time_point kStart = Clock::time_point() + 1000h;

struct Written {
  spdlog::level::level_enum level;
  std::string line;
  Clock::time_point at;
};

class LogLimiter : public ::testing::Test {
 protected:
  explicit LogLimiter(rcon::LogLimiter::Policy policy = {})
      : limiter_(policy, [this](spdlog::level::level_enum level, const std::string& line) {
          written_.push_back({level, line, now_});
        }) {}

  // Moves virtual time before calling the limiter, so that a line written during the call is
  // stamped `at`. The text carries a port, which tells a line written in full from a count, where
  // the address stands alone.
  void Note(const std::string& address, const std::string& kind, Clock::time_point at,
            spdlog::level::level_enum level = info) {
    now_ = at;
    limiter_.Note(address, kind, level, "rcon " + address + ":1234 " + kind, at);
  }
  void Expire(Clock::time_point at) {
    now_ = at;
    limiter_.Expire(at);
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const Written& written : written_) lines.push_back(written.line);
    return lines;
  }

  Clock::time_point now_ = kStart;
  std::vector<Written> written_;
  rcon::LogLimiter limiter_;
};

TEST_F(LogLimiter, TheFirstOfAKindIsWrittenAndTheRestCountedUntilTheIntervalHasPassed) {
  // The last of these comes at 4.99 s, so all 500 fall into one interval: one line in full and 499
  // counted.
  for (int i = 0; i < 500; ++i) Note("127.0.0.2", "closed: wrong password", kStart + i * 10ms);
  EXPECT_EQ(Lines(), std::vector<std::string>{"rcon 127.0.0.2:1234 closed: wrong password"});
  EXPECT_EQ(limiter_.NextCount(), kStart + 10s);
  // A nanosecond early writes nothing; the count is due at exactly 10 s.
  Expire(kStart + 10s - 1ns);
  EXPECT_EQ(written_.size(), 1u);
  Expire(kStart + 10s);
  EXPECT_EQ(Lines().back(), "rcon 127.0.0.2: closed: wrong password (499 more within 10 s)");
  EXPECT_FALSE(limiter_.NextCount());
}

TEST_F(LogLimiter, EachAddressAndKindHasItsOwnInterval) {
  Note("127.0.0.2", "connected", kStart);
  Note("127.0.0.2", "closed: wrong password", kStart + 1s, warn);
  Note("127.0.0.3", "connected", kStart + 2s);
  Note("127.0.0.2", "connected", kStart + 3s);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"rcon 127.0.0.2:1234 connected",
                                               "rcon 127.0.0.2:1234 closed: wrong password",
                                               "rcon 127.0.0.3:1234 connected"}));
  EXPECT_EQ(written_[1].level, warn);
  Expire(kStart + 20s);
  EXPECT_EQ(Lines().back(), "rcon 127.0.0.2: connected (1 more within 10 s)");
  EXPECT_EQ(written_.size(), 4u);
}

TEST_F(LogLimiter, AKindThatCameOnceWritesNoCountAndIsWrittenInFullNextTime) {
  Note("127.0.0.1", "connected", kStart);
  EXPECT_FALSE(limiter_.NextCount());
  // No Expire comes between, so Note itself has to see that the interval ended at exactly 10 s.
  Note("127.0.0.1", "connected", kStart + 10s);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"rcon 127.0.0.1:1234 connected",
                                               "rcon 127.0.0.1:1234 connected"}));
}

TEST_F(LogLimiter, ACountKeepsTheLevelOfItsKind) {
  Note("127.0.0.2", "failed to authenticate", kStart, warn);
  Note("127.0.0.2", "failed to authenticate", kStart + 1s, warn);
  Expire(kStart + 10s);
  ASSERT_EQ(written_.size(), 2u);
  EXPECT_EQ(written_[1].level, warn);
}

TEST_F(LogLimiter, ALineWithoutAnAddressCountsAsTheServersOwn) {
  Note("", "accept failed: Too many open files", kStart, spdlog::level::err);
  Note("", "accept failed: Too many open files", kStart + 100ms, spdlog::level::err);
  Expire(kStart + 10s);
  EXPECT_EQ(Lines().back(), "rcon: accept failed: Too many open files (1 more within 10 s)");
}

class LogLimiterBudget : public LogLimiter {
 protected:
  LogLimiterBudget() : LogLimiter(rcon::LogLimiter::Policy{10s, 40, 256}) {}

  // The most lines written within any span of `span`.
  std::size_t MostWithin(Clock::duration span) const {
    // A sliding window over the lines, which are in time order. Lines exactly `span` apart do not
    // share a window, and the line just pushed is 0 away from itself, so the inner loop stops
    // before the deque is empty.
    std::size_t most = 0;
    std::deque<Clock::time_point> window;
    for (const Written& written : written_) {
      window.push_back(written.at);
      while (written.at - window.front() >= span) window.pop_front();
      most = std::max(most, window.size());
    }
    return most;
  }
};

TEST_F(LogLimiterBudget, ManyAddressesShareFortyLinesAnIntervalAndOneCountOfTheRest) {
  // Every address is new, so no line is held back as a repeat: 40 use up the shared budget and the
  // other 960 go into one count.
  for (int i = 0; i < 1000; ++i) Note("10.0.0." + std::to_string(i), "connected", kStart);
  EXPECT_EQ(written_.size(), 40u);
  Expire(kStart + 10s);
  EXPECT_EQ(Lines().back(),
            "rcon: 960 more events about connections left out of the log within 10 s");
  EXPECT_EQ(written_.back().level, warn);
}

TEST_F(LogLimiterBudget, KindsPastTheTablesRoomAreCountedNotKept) {
  rcon::LogLimiter::Policy policy{10s, 1000, 5};
  std::vector<std::string> lines;
  rcon::LogLimiter limiter(policy, [&](auto, const std::string& line) { lines.push_back(line); });
  for (int i = 0; i < 8; ++i) limiter.Note("a", "kind " + std::to_string(i), info, "x", kStart);
  EXPECT_EQ(lines.size(), 5u);
  limiter.Expire(kStart + 10s);
  EXPECT_EQ(lines.back(), "rcon: 3 more events about connections left out of the log within 10 s");
}

// A flood from 300 addresses of three kinds each, an event every millisecond for a virtual
// minute and a half: no span of 10 s holds more than 100 lines, and the counts add up.
TEST_F(LogLimiterBudget, AFloodWritesAtMostAHundredLinesInAnyTenSeconds) {
  const char* kinds[] = {"connected", "failed to authenticate", "closed: wrong password"};
  for (int i = 0; i < 90'000; ++i) {
    // The kind changes every 300 events, so a pair of address and kind comes back after 900 ms,
    // and there are 900 pairs for a table of 256.
    Note("peer " + std::to_string(i % 300), kinds[i / 300 % 3], kStart + i * 1ms);
  }
  while (const auto next = limiter_.NextCount()) Expire(*next);
  EXPECT_LE(MostWithin(10s), 100u);
  long long events = 0;
  // Group 1 is a pair's count, group 2 the shared one; a line matching neither was written in full
  // and stands for one event.
  const std::regex count(R"(\((\d+) more within 10 s\)$|^rcon: (\d+) more events)");
  for (const std::string& line : Lines()) {
    std::smatch match;
    if (!std::regex_search(line, match, count)) {
      ++events;
    } else {
      events += std::stoll(match[1].matched ? match[1].str() : match[2].str());
    }
  }
  EXPECT_EQ(events, 90'000);
}

}  // namespace
}  // namespace devserver
