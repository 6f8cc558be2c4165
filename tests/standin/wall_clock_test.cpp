#include "platform/wall_clock.h"
#include "platform/crt.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;

// The policies' deadlines are wall-clock ticks and their local time comes from _time64: both
// must read one clock, in 100 ns ticks (the C++ runtime's own clock period differs between
// runtimes, 1 ns with MinGW's).
TEST(WallClock, CountsHundredNanosecondTicksOfTheCRuntimesClock) {
  const __time64_t before = _time64(nullptr);
  const std::int64_t ticks = platform::WallClockTicks();
  const __time64_t after = _time64(nullptr);
  EXPECT_GE(ticks, before * kTicksPerSecond);
  EXPECT_LT(ticks, (after + 1) * kTicksPerSecond);
}

}  // namespace
