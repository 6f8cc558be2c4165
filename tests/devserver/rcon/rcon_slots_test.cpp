// Who keeps an RCON connection slot when they run short, in virtual time.
#include "devserver/rcon/slots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace devserver {
namespace {

using namespace std::chrono_literals;
using Cause = rcon::Slots::Cause;
using Verdict = rcon::Slots::Verdict;

const rcon::Slots::Clock::time_point kStart{std::chrono::hours(1)};

rcon::Slots Slots(std::size_t max_clients, std::size_t share) {
  return rcon::Slots({max_clients, share, 60s});
}

// A standing from the lists of addresses on record and trusted.
rcon::Slots::StandingOf Standings(std::vector<std::string> on_record,
                                  std::vector<std::string> trusted) {
  return [=](const std::string& address) {
    return rcon::Slots::Standing{std::ranges::count(on_record, address) > 0,
                                 std::ranges::count(trusted, address) > 0};
  };
}

TEST(Slots, WhenEverySlotIsTakenTheOldestUnauthenticatedGivesWay) {
  rcon::Slots slots = Slots(3, 4);
  const auto first = slots.Admit("127.0.0.2", kStart);
  const auto second = slots.Admit("127.0.0.3", kStart);
  const auto third = slots.Admit("127.0.0.4", kStart);
  for (const auto& admission : {first, second, third}) {
    EXPECT_EQ(admission.verdict, Verdict::kAdmitted);
    EXPECT_FALSE(admission.evicted);
  }
  const auto fourth = slots.Admit("127.0.0.1", kStart);
  EXPECT_EQ(fourth.verdict, Verdict::kAdmitted);
  EXPECT_EQ(fourth.evicted, first.id);
  EXPECT_EQ(fourth.cause, Cause::kNewcomer);
  EXPECT_EQ(slots.Size(), 3u);
  EXPECT_EQ(slots.Waiting("127.0.0.2"), 0u);
  EXPECT_EQ(slots.Admit("127.0.0.5", kStart).evicted, second.id);
}

TEST(Slots, AnAuthenticatedConnectionDoesNotGiveWayBeforeItIsIdle) {
  rcon::Slots slots = Slots(3, 4);
  const auto admin = slots.Admit("127.0.0.1", kStart);
  const auto older = slots.Admit("127.0.0.2", kStart);
  const auto newer = slots.Admit("127.0.0.3", kStart);
  slots.Authenticated(admin.id, kStart);
  slots.Authenticated(older.id, kStart);
  EXPECT_EQ(slots.Admit("127.0.0.4", kStart + 90s).evicted, newer.id);
}

TEST(Slots, WhenAllAreAuthenticatedAndBusyTheNewcomerIsRefused) {
  rcon::Slots slots = Slots(2, 4);
  slots.Authenticated(slots.Admit("127.0.0.1", kStart).id, kStart);
  slots.Authenticated(slots.Admit("127.0.0.1", kStart).id, kStart + 10s);
  const auto refused = slots.Admit("127.0.0.2", kStart + 59s);
  EXPECT_EQ(refused.verdict, Verdict::kAllAuthenticated);
  EXPECT_FALSE(refused.evicted);
  EXPECT_EQ(slots.Size(), 2u);
}

// The one idle longest goes, a command counting as activity; never one idle for less.
TEST(Slots, WhenAllAreAuthenticatedTheSessionIdleLongestGivesWayOnceIdleLongEnough) {
  rcon::Slots slots = Slots(3, 4);
  const auto busy = slots.Admit("127.0.0.2", kStart);
  const auto idle = slots.Admit("127.0.0.3", kStart);
  const auto late = slots.Admit("127.0.0.4", kStart);
  slots.Authenticated(busy.id, kStart);
  slots.Authenticated(idle.id, kStart + 1s);
  slots.Authenticated(late.id, kStart + 30s);
  slots.Active(busy.id, kStart + 50s);
  const auto admin = slots.Admit("127.0.0.1", kStart + 70s);
  EXPECT_EQ(admin.evicted, idle.id);
  EXPECT_EQ(admin.cause, Cause::kIdleSession);
  EXPECT_EQ(admin.idle_since, kStart + 1s);
  slots.Authenticated(admin.id, kStart + 70s);
  EXPECT_EQ(slots.Admit("127.0.0.1", kStart + 89s).verdict, Verdict::kAllAuthenticated);
  EXPECT_EQ(slots.Admit("127.0.0.1", kStart + 91s).evicted, late.id);
}

// The share bounds what an address holds only once the slots run short: while one is free,
// nobody is refused and nobody is pushed out.
TEST(Slots, AnAddressPastItsShareIsServedWhileASlotIsFree) {
  rcon::Slots slots = Slots(16, 4);
  for (int i = 0; i < 4; ++i) slots.Admit("127.0.0.1", kStart);
  const auto fifth = slots.Admit("127.0.0.1", kStart);
  EXPECT_EQ(fifth.verdict, Verdict::kAdmitted);
  EXPECT_FALSE(fifth.evicted);
  EXPECT_EQ(slots.Waiting("127.0.0.1"), 5u);
  slots.Authenticated(fifth.id, kStart);
  EXPECT_EQ(slots.Waiting("127.0.0.1"), 4u);
}

// When every slot is taken, a newcomer from an address that holds its share takes the place of
// its own oldest, even though another's is older; one from an address below its share takes
// the oldest of an address holding its share before an older one of an address below it.
TEST(Slots, AnAddressHoldingItsShareMakesRoomFirst) {
  rcon::Slots slots = Slots(4, 2);
  const auto other = slots.Admit("127.0.0.3", kStart);
  const auto first = slots.Admit("127.0.0.2", kStart);
  const auto second = slots.Admit("127.0.0.2", kStart);
  slots.Admit("127.0.0.4", kStart);
  const auto own = slots.Admit("127.0.0.2", kStart);
  EXPECT_EQ(own.evicted, first.id);
  EXPECT_EQ(own.cause, Cause::kOwnAddress);
  const auto newcomer = slots.Admit("127.0.0.5", kStart);
  EXPECT_EQ(newcomer.evicted, second.id);
  EXPECT_EQ(newcomer.cause, Cause::kNewcomer);
  EXPECT_EQ(slots.Admit("127.0.0.6", kStart).evicted, other.id);
}

// Connections from addresses on record make room first, even when a clean one is older; then
// those from addresses that never authenticated, and from a trusted address only when no other
// is left. An authenticated one never does while it is busy.
TEST(Slots, OnRecordGoesFirstAndTrustedLast) {
  rcon::Slots slots = Slots(5, 4);
  const auto admin = slots.Admit("127.0.0.1", kStart);
  const auto clean = slots.Admit("127.0.0.2", kStart);
  const auto known = slots.Admit("127.0.0.3", kStart);
  const auto known_admin = slots.Admit("127.0.0.3", kStart);
  const auto clean_too = slots.Admit("127.0.0.4", kStart);
  slots.Authenticated(known_admin.id, kStart);
  const auto standing = Standings({"127.0.0.3"}, {"127.0.0.1"});
  EXPECT_EQ(slots.Admit("127.0.0.5", kStart, standing).evicted, known.id);
  EXPECT_EQ(slots.Admit("127.0.0.6", kStart, standing).evicted, clean.id);
  EXPECT_EQ(slots.Admit("127.0.0.7", kStart, standing).evicted, clean_too.id);
  EXPECT_NE(slots.Admit("127.0.0.8", kStart, standing).evicted, admin.id);
  EXPECT_EQ(slots.Waiting("127.0.0.3"), 0u);
  EXPECT_EQ(slots.Waiting("127.0.0.1"), 1u);
  // With nothing but the trusted address's connection left waiting, it goes.
  rcon::Slots alone = Slots(1, 4);
  const auto only = alone.Admit("127.0.0.1", kStart);
  EXPECT_EQ(alone.Admit("127.0.0.2", kStart, standing).evicted, only.id);
}

TEST(Slots, LeavingTwiceOrWithAnUnknownIdIsHarmless) {
  rcon::Slots slots = Slots(2, 4);
  const auto one = slots.Admit("a", kStart);
  slots.Leave(one.id);
  slots.Leave(one.id);
  slots.Leave(12345);
  slots.Authenticated(12345, kStart);
  slots.Active(12345, kStart);
  EXPECT_EQ(slots.Size(), 0u);
  EXPECT_EQ(slots.Waiting("a"), 0u);
  EXPECT_GT(slots.Admit("a", kStart).id, one.id);
}

}  // namespace
}  // namespace devserver
