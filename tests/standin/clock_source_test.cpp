// The simulated clock as a reader sees it while another thread changes it: always one whole
// setting, never a start from one and a rate from another.
#include "standin/clock_source.h"
#include "platform/wall_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr std::int64_t kSecond = platform::kTicksPerSecond;
constexpr std::int64_t kStill = 1'000 * kSecond;    // a clock that stands
constexpr std::int64_t kRunning = 5'000 * kSecond;  // a clock at real time from here

class ClockSource : public ::testing::Test {
 protected:
  void TearDown() override { platform::UseSystemClock(); }
};

TEST_F(ClockSource, ReadersSeeOneWholeSettingWhileAnotherThreadChangesIt) {
  platform::UseSimulatedClock(kStill, 0.0);
  std::atomic<bool> done = false;
  std::atomic<std::uint64_t> torn = 0, whole = 0;
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (!done) {
        const std::int64_t now = platform::WallClockTicks();
        const bool running = now >= kRunning && now < kRunning + 600 * kSecond;
        ++(now == kStill || running ? whole : torn);
      }
    });
  }
  for (int i = 0; i < 300'000; ++i) {
    platform::UseSimulatedClock(kRunning, 1.0);
    platform::UseSimulatedClock(kStill, 0.0);
  }
  done = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(torn, 0u);
  EXPECT_GT(whole, 0u);
}

constexpr std::int64_t kSteps = 300'000;

// The clock stepped as a simulation steps it, from kStill on, while `reader` reads it on a
// thread of its own; `reader` returns whether a reading was as it should be. The bad readings.
template <typename Reader>
std::uint64_t BadReadingsWhileStepping(Reader reader) {
  std::atomic<bool> done = false;
  std::atomic<std::uint64_t> bad = 0;
  std::thread reading([&] {
    while (!done) {
      if (!reader(platform::WallClockTicks())) ++bad;
    }
  });
  for (std::int64_t step = 1; step <= kSteps; ++step) {
    platform::UseSimulatedClock(kStill + step, 0.0);
  }
  done = true;
  reading.join();
  return bad;
}

// As a simulation steps its still clock on the game thread while the console sets a running one.
TEST_F(ClockSource, AStepOfAStillClockAndARunningSettingOnTwoThreadsLeaveOneWholeSetting) {
  platform::UseSimulatedClock(kStill, 0.0);
  std::thread console([] {
    for (int i = 0; i < 1'000; ++i) platform::UseSimulatedClock(kRunning, 1.0);
  });
  EXPECT_EQ(BadReadingsWhileStepping([](std::int64_t now) {
              const bool still = now >= kStill && now <= kStill + kSteps;
              const bool running = now >= kRunning && now < kRunning + 600 * kSecond;
              return still || running;
            }),
            0u);
  console.join();
}

TEST_F(ClockSource, AStillClockSteppedOnOneThreadNeverReadsBackOnAnother) {
  platform::UseSimulatedClock(kStill, 0.0);
  std::int64_t last = kStill;
  EXPECT_EQ(BadReadingsWhileStepping([&last](std::int64_t now) {
              const bool forward = now >= last && now <= kStill + kSteps;
              last = now;
              return forward;
            }),
            0u);
  EXPECT_EQ(platform::WallClockTicks(), kStill + kSteps);
}

TEST_F(ClockSource, AStillClockStandsAndTheSystemClockComesBack) {
  platform::UseSimulatedClock(kStill, 0.0);
  EXPECT_EQ(platform::WallClockTicks(), kStill);
  EXPECT_EQ(platform::WallClockTicks(), kStill);
  platform::UseSystemClock();
  EXPECT_GT(platform::WallClockTicks(), kRunning);
}

TEST_F(ClockSource, AFastClockStopsAtTheEndOfTheRange) {
  platform::UseSimulatedClock(INT64_MAX - kSecond, 1e12);
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(platform::WallClockTicks(), INT64_MAX);
}

}  // namespace
