// The server-wide budget of wrong RCON passwords, shared between networks.
#include "devserver/rcon/guess_budget.h"

#include <gtest/gtest.h>

#include <string>

namespace devserver {
namespace {

using rcon::GuessBudget;
using namespace std::chrono_literals;

// Guesses from `networks()` as fast as the budget lets them through, every millisecond for
// `seconds`: those compared.
template <typename Networks>
int GuessAsFastAsAllowed(GuessBudget& budget, GuessBudget::Clock::time_point& now, int seconds,
                         Networks networks) {
  int compared = 0;
  for (int ms = 0; ms < seconds * 1000; ++ms, now += 1ms) {
    const std::string network = networks(ms);
    if (!budget.Allows(network, now)) continue;
    budget.Wrong(network, now);
    ++compared;
  }
  return compared;
}

TEST(GuessBudget, ASprayFromOneNetworkTakesHalfAndAnotherNetworkIsStillServed) {
  GuessBudget budget({});
  auto now = GuessBudget::Clock::time_point{} + 1h;
  const int spray = GuessAsFastAsAllowed(budget, now, 10, [](int) { return "127.0.1.0/24"; });
  // 15 at once, then 5 a second: half of the 10 a second, the other half held back.
  EXPECT_GE(spray, 15 + 5 * 9);
  EXPECT_LE(spray, 15 + 5 * 10 + 1);
  while (budget.Allows("127.0.1.0/24", now)) budget.Wrong("127.0.1.0/24", now);
  EXPECT_TRUE(budget.Allows("127.0.2.0/24", now));
  EXPECT_GT(budget.Wait("127.0.1.0/24", now), 0s);
  EXPECT_EQ(budget.Wait("127.0.2.0/24", now), 0s);
}

TEST(GuessBudget, NetworksWithoutEndGoNoFasterThanTheServerWideRate) {
  struct Case {
    const char* name;
    std::string (*network)(int ms);
  };
  const Case cases[] = {
      {"a new network each guess", [](int ms) { return std::to_string(ms) + ".0.0.0/24"; }},
      {"two networks in turn", [](int ms) { return std::to_string(ms % 2) + ".0.0.0/24"; }},
  };
  for (const Case& c : cases) {
    GuessBudget budget({});
    auto now = GuessBudget::Clock::time_point{} + 1h;
    EXPECT_LE(GuessAsFastAsAllowed(budget, now, 10, c.network), 30 + 10 * 10 + 1) << c.name;
  }
}

TEST(GuessBudget, TheNetworkOfAnAddressIsItsSlash24OrItsSlash64) {
  const std::pair<const char*, const char*> cases[] = {
      {"127.0.2.5", "127.0.2.0/24"},
      {"192.0.2.255", "192.0.2.0/24"},
      {"2001:db8:1:2::/64", "2001:db8:1:2::/64"},
  };
  for (const auto& [address, network] : cases) EXPECT_EQ(rcon::NetworkOf(address), network);
}

}  // namespace
}  // namespace devserver
