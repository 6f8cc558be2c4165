// The filter of addresses that gave way lately, in virtual time.
#include "devserver/rcon/give_way_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace devserver {
namespace {

using namespace std::chrono_literals;

const rcon::GiveWayFilter::Clock::time_point kStart{std::chrono::hours(1)};

TEST(GiveWayFilter, AMarkLastsAtLeastHalfTheWindowAndAtMostTheWhole) {
  rcon::GiveWayFilter filter(1 << 10, 10min, 7);
  EXPECT_FALSE(filter.Contains("127.0.0.2", kStart));
  filter.Mark("127.0.0.2", kStart);
  EXPECT_TRUE(filter.Contains("127.0.0.2", kStart + 5min - 1s));
  filter.Mark("127.0.0.3", kStart + 6min);  // a new generation; the first mark is in the old
  EXPECT_TRUE(filter.Contains("127.0.0.2", kStart + 6min));
  EXPECT_TRUE(filter.Contains("127.0.0.3", kStart + 10min));
  filter.Mark("127.0.0.4", kStart + 11min + 1s);
  EXPECT_FALSE(filter.Contains("127.0.0.2", kStart + 11min + 1s));
  EXPECT_TRUE(filter.Contains("127.0.0.3", kStart + 11min + 1s));
  EXPECT_FALSE(filter.Contains("127.0.0.3", kStart + 22min));
}

// However many addresses are marked, one never marked is seldom taken for one: with 20,000
// marked (2 % of the bits, were each address one bit) fewer than one in a thousand, whatever
// table of addresses overflowed meanwhile.
TEST(GiveWayFilter, ASprayFromManyAddressesLeavesAnUnmarkedOneUnmarked) {
  rcon::GiveWayFilter filter(1 << 20, 10min, 12345);
  for (int n = 0; n < 20000; ++n) filter.Mark("10.0." + std::to_string(n), kStart);
  int taken = 0;
  for (int n = 0; n < 100000; ++n) {
    taken += filter.Contains("192.168." + std::to_string(n), kStart);
  }
  EXPECT_LT(taken, 100);
  for (int n = 0; n < 20000; n += 97) {
    EXPECT_TRUE(filter.Contains("10.0." + std::to_string(n), kStart));
  }
}

}  // namespace
}  // namespace devserver
