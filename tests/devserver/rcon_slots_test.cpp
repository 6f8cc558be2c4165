// Who keeps an RCON connection slot when they run short.
#include "devserver/rcon/slots.h"

#include <gtest/gtest.h>

namespace devserver {
namespace {

using Verdict = RconSlots::Verdict;

TEST(RconSlots, WhenEverySlotIsTakenTheOldestUnauthenticatedGivesWay) {
  // The first number is how many slots there are in all, the second how many one address may hold.
  // Each address here connects once, so only the total of three matters.
  RconSlots slots(3, 4);
  const auto first = slots.Admit("127.0.0.2");
  const auto second = slots.Admit("127.0.0.3");
  const auto third = slots.Admit("127.0.0.4");
  for (const auto& admission : {first, second, third}) {
    EXPECT_EQ(admission.verdict, Verdict::kAdmitted);
    EXPECT_FALSE(admission.evicted);
  }
  const auto fourth = slots.Admit("127.0.0.1");
  EXPECT_EQ(fourth.verdict, Verdict::kAdmitted);
  EXPECT_EQ(fourth.evicted, first.id);
  // Admit takes the evicted connection off the books itself: no Leave is called, yet the count
  // stays at three and the first address holds nothing.
  EXPECT_EQ(slots.Size(), 3u);
  EXPECT_EQ(slots.From("127.0.0.2"), 0u);
  EXPECT_EQ(slots.Admit("127.0.0.5").evicted, second.id);
}

TEST(RconSlots, AnAuthenticatedConnectionNeverGivesWay) {
  RconSlots slots(3, 4);
  const auto admin = slots.Admit("127.0.0.1");
  const auto older = slots.Admit("127.0.0.2");
  const auto newer = slots.Admit("127.0.0.3");
  slots.Authenticated(admin.id);
  slots.Authenticated(older.id);
  // Both older connections are authenticated, so the newest of the three goes, being the only one
  // left that may.
  EXPECT_EQ(slots.Admit("127.0.0.4").evicted, newer.id);
}

TEST(RconSlots, WhenAllAreAuthenticatedTheNewcomerIsRefused) {
  RconSlots slots(2, 4);
  // One address holds both slots, two of its four, so the refusal below comes from authentication
  // and not from the share.
  slots.Authenticated(slots.Admit("127.0.0.1").id);
  slots.Authenticated(slots.Admit("127.0.0.1").id);
  const auto refused = slots.Admit("127.0.0.2");
  EXPECT_EQ(refused.verdict, Verdict::kAllAuthenticated);
  EXPECT_FALSE(refused.evicted);
  EXPECT_EQ(slots.Size(), 2u);
}

TEST(RconSlots, OneAddressGetsNoMoreThanItsShare) {
  RconSlots slots(16, 4);
  RconSlots::Id last = 0;
  for (int i = 0; i < 4; ++i) last = slots.Admit("127.0.0.2").id;
  // Twelve of the sixteen slots are still free, so the share alone refuses this fifth connection.
  EXPECT_EQ(slots.Admit("127.0.0.2").verdict, Verdict::kAddressFull);
  EXPECT_EQ(slots.Admit("127.0.0.3").verdict, Verdict::kAdmitted);
  slots.Leave(last);
  EXPECT_EQ(slots.Admit("127.0.0.2").verdict, Verdict::kAdmitted);
  // Four admitted, one left, one admitted: the refused attempt was not counted.
  EXPECT_EQ(slots.From("127.0.0.2"), 4u);
}

// Connections from addresses on record make room first, even when a clean one is older; an
// authenticated one never does, and with none on record the oldest gives way as before.
TEST(RconSlots, AConnectionFromAnAddressOnRecordGivesWayBeforeAnOlderClean) {
  RconSlots slots(4, 4);
  const auto clean = slots.Admit("127.0.0.2");
  const auto known = slots.Admit("127.0.0.3");
  const auto known_admin = slots.Admit("127.0.0.3");
  slots.Admit("127.0.0.1");
  slots.Authenticated(known_admin.id);
  const auto on_record = [](const std::string& address) { return address == "127.0.0.3"; };
  EXPECT_EQ(slots.Admit("127.0.0.4", on_record).evicted, known.id);
  // The only connection on record now is the authenticated one, so the choice falls back to the
  // oldest unauthenticated.
  EXPECT_EQ(slots.Admit("127.0.0.5", on_record).evicted, clean.id);
  EXPECT_EQ(slots.From("127.0.0.3"), 1u);
}

// A full address is refused even when the newcomer could have taken another's slot.
TEST(RconSlots, TheShareIsCheckedBeforeAnyoneGivesWay) {
  RconSlots slots(2, 1);
  const auto first = slots.Admit("127.0.0.2");
  slots.Admit("127.0.0.3");
  EXPECT_EQ(slots.Admit("127.0.0.2").verdict, Verdict::kAddressFull);
  EXPECT_EQ(slots.From("127.0.0.2"), 1u);
  // The refused attempt neither evicted the first connection nor made it more recent: it is still
  // the next to go.
  EXPECT_EQ(slots.Admit("127.0.0.4").evicted, first.id);
}

TEST(RconSlots, LeavingTwiceOrWithAnUnknownIdIsHarmless) {
  RconSlots slots(2, 4);
  const auto one = slots.Admit("a");
  slots.Leave(one.id);
  slots.Leave(one.id);
  slots.Leave(12345);
  slots.Authenticated(12345);
  EXPECT_EQ(slots.Size(), 0u);
  EXPECT_EQ(slots.From("a"), 0u);
  // An id is not used again once its slot is free, so a late Leave cannot end a newer connection.
  EXPECT_GT(slots.Admit("a").id, one.id);
}

}  // namespace
}  // namespace devserver
