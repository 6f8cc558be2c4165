// The table of addresses turned away for guessing, in virtual time.
#include "devserver/rcon/ban_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace devserver {
namespace {

using namespace std::chrono_literals;
using Clock = rcon::BanTable::Clock;

// The tests pass times to the table as offsets from this point, so none has to sleep. It lies far
// enough from the clock's epoch that looking back ten minutes stays after it.
const Clock::time_point kStart = Clock::time_point() + 1000h;

class BanTable : public ::testing::Test {
 protected:
  // `count` wrong passwords from `address`, a second apart from `at`; the ban they start.
  std::optional<rcon::BanTable::Ban> Fail(const std::string& address, int count,
                                          Clock::time_point at) {
    std::optional<rcon::BanTable::Ban> ban;
    for (int i = 0; i < count; ++i) {
      if (auto started = table_.Strike(address, at + i * 1s)) ban = started;
    }
    return ban;
  }

  rcon::BanTable table_{rcon::BanTable::Policy{}};
};

TEST_F(BanTable, TheFifthWrongPasswordInTenMinutesTurnsTheAddressAwayForAMinute) {
  EXPECT_FALSE(Fail("127.0.0.2", 4, kStart));
  EXPECT_FALSE(table_.BannedUntil("127.0.0.2", kStart + 4s));
  // The first four came at 0 to 3 s, so at 5 min they are all still in the window. The minute runs
  // from this fifth strike and ends at 6 min.
  const auto ban = table_.Strike("127.0.0.2", kStart + 5min);
  ASSERT_TRUE(ban);
  EXPECT_EQ(ban->address, "127.0.0.2");
  EXPECT_EQ(ban->until, kStart + 6min);
  // The end is exclusive: a nanosecond before it the address is still turned away, at the end
  // itself no longer.
  EXPECT_EQ(table_.BannedUntil("127.0.0.2", kStart + 6min - 1ns), kStart + 6min);
  EXPECT_FALSE(table_.BannedUntil("127.0.0.2", kStart + 6min));
}

// Connections that gave way count as wrong passwords do, and the ban tells the two apart.
TEST_F(BanTable, GiveWaysCountWithWrongPasswordsAndTheBanSaysHowManyOfEach) {
  using StrikeKind = rcon::BanTable::StrikeKind;
  Fail("a", 2, kStart);
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(table_.Strike("a", kStart + 1min, StrikeKind::kGaveWay));
  const auto ban = table_.Strike("a", kStart + 2min, StrikeKind::kGaveWay);
  ASSERT_TRUE(ban);
  EXPECT_EQ(ban->wrong_passwords, 2);
  EXPECT_EQ(ban->gave_way, 3);
  EXPECT_EQ(Fail("b", 5, kStart)->wrong_passwords, 5);
}

TEST_F(BanTable, AnAddressIsOnRecordForTenMinutesAfterItsLastWrongPasswordUntilARightOne) {
  EXPECT_FALSE(table_.OnRecord("a", kStart));
  Fail("a", 1, kStart);
  EXPECT_TRUE(table_.OnRecord("a", kStart + 10min - 1ns));
  EXPECT_FALSE(table_.OnRecord("a", kStart + 10min));
  Fail("b", 5, kStart);  // turned away: on record through the ban and after it
  // The ban ended at 1 min 4 s, so here only the memory of the strikes keeps the address on
  // record.
  EXPECT_TRUE(table_.OnRecord("b", kStart + 5min));
  Fail("c", 2, kStart);
  table_.Success("c");
  EXPECT_FALSE(table_.OnRecord("c", kStart + 3s));
}

TEST_F(BanTable, OnlyTheWrongPasswordsOfTheLastTenMinutesCount) {
  for (auto at : {0min, 3min, 6min, 9min}) EXPECT_FALSE(table_.Strike("a", kStart + at));
  // The first has left the window: four again.
  EXPECT_FALSE(table_.Strike("a", kStart + 10min));
  // The strikes at 3, 6, 9 and 10 min and this one make five. The one at 0 min no longer counts.
  EXPECT_TRUE(table_.Strike("a", kStart + 10min + 30s));
}

TEST_F(BanTable, EachRepeatDoublesTheBanUpToFifteenMinutes) {
  Clock::time_point now = kStart;
  std::vector<Clock::duration> lengths;
  for (int round = 0; round < 7; ++round) {
    const auto ban = Fail("a", 5, now);
    ASSERT_TRUE(ban) << round;
    // Fail spaces its strikes a second apart, so the fifth, which starts the ban, falls 4 s after
    // the round began.
    const Clock::time_point started = now + 4s;
    lengths.push_back(ban->until - started);
    now = ban->until;  // guessing again as soon as it may
  }
  // After 8 min, doubling would give 16, which the cap cuts to 15.
  const std::vector<Clock::duration> expected = {1min, 2min, 4min, 8min, 15min, 15min, 15min};
  EXPECT_EQ(lengths, expected);
}

TEST_F(BanTable, AWindowOfQuietAfterABanMakesAFirstOffenderAgain) {
  const auto first = Fail("a", 5, kStart);
  ASSERT_TRUE(first);
  // The quiet lasts from the end of the ban to the next strike, here 1 s short of ten minutes, so
  // the ban doubles although the fifth strike falls 3 s past them.
  const auto second = Fail("a", 5, first->until + 10min - 1s);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->until - (first->until + 10min + 3s), 2min);
  // Exactly ten minutes of quiet is enough to start again at one minute.
  const auto third = Fail("a", 5, second->until + 10min);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->until - (second->until + 10min + 4s), 1min);
}

TEST_F(BanTable, ARightPasswordClearsTheCountAndTheRepeats) {
  EXPECT_FALSE(Fail("a", 4, kStart));
  table_.Success("a");
  EXPECT_FALSE(Fail("a", 4, kStart + 10s));
  const auto ban = table_.Strike("a", kStart + 20s);
  ASSERT_TRUE(ban);
  table_.Success("a");  // the ban's end passed, say, and the administrator logged in
  const auto next = Fail("a", 5, kStart + 30s);
  ASSERT_TRUE(next);
  // The fifth strike falls at 34 s. Had the earlier ban still counted as a first offence, this one
  // would last 2 min.
  EXPECT_EQ(next->until - (kStart + 34s), 1min);
}

TEST_F(BanTable, OtherAddressesAreUntouched) {
  ASSERT_TRUE(Fail("127.0.0.2", 5, kStart));
  EXPECT_FALSE(table_.BannedUntil("127.0.0.1", kStart + 5s));
  EXPECT_FALSE(Fail("127.0.0.1", 4, kStart + 5s));
  // Four strikes put an address on record but not in this list, which holds only the one turned
  // away.
  EXPECT_EQ(table_.Bans(kStart + 10s).size(), 1u);
}

TEST_F(BanTable, AStrikeDuringABanNeitherCountsNorLengthensIt) {
  const auto ban = Fail("a", 5, kStart);
  ASSERT_TRUE(ban);
  EXPECT_FALSE(Fail("a", 10, kStart + 10s));
  EXPECT_EQ(table_.BannedUntil("a", kStart + 20s), ban->until);
  // Neither the ten strikes during the ban nor the five that started it count any more, though all
  // are less than ten minutes old. Otherwise the first of these four would start a new ban.
  EXPECT_FALSE(Fail("a", 4, ban->until));
}

TEST_F(BanTable, UnbanLiftsTheBanButARepeatStillDoubles) {
  const auto ban = Fail("a", 5, kStart);
  ASSERT_TRUE(ban);
  EXPECT_TRUE(table_.Unban("a", kStart + 10s));
  EXPECT_FALSE(table_.BannedUntil("a", kStart + 10s));
  EXPECT_FALSE(table_.Unban("a", kStart + 11s));
  // Lifting the ban does not bring back the five strikes that led to it, so four new ones are
  // still allowed.
  EXPECT_FALSE(Fail("a", 4, kStart + 20s));
  const auto next = table_.Strike("a", kStart + 30s);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->until - (kStart + 30s), 2min);
}

TEST_F(BanTable, UnbanOfAnAddressNotTurnedAwayIsRefused) {
  EXPECT_FALSE(table_.Unban("never seen", kStart));
  EXPECT_FALSE(Fail("a", 3, kStart));
  EXPECT_FALSE(table_.Unban("a", kStart + 5s));
}

TEST_F(BanTable, BansAreListedSoonestToEndFirst) {
  ASSERT_TRUE(Fail("b", 5, kStart));
  ASSERT_TRUE(Fail("a", 5, kStart + 1min - 10s));  // ends later
  ASSERT_TRUE(Fail("c", 5, kStart + 10s));
  std::vector<std::string> order;
  for (const auto& ban : table_.Bans(kStart + 30s)) order.push_back(ban.address);
  // The bans end at 64 s for b, 74 s for c and 114 s for a, an order that matches neither the
  // names nor the order of insertion.
  EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_TRUE(table_.Bans(kStart + 10min).empty());
}

TEST(BanTableBound, TheAddressLeftAloneLongestIsForgottenFirst) {
  rcon::BanTable::Policy policy;
  policy.max_addresses = 3;
  rcon::BanTable table(policy);
  for (int i = 0; i < 4; ++i) table.Strike("a", kStart + i * 1s);
  table.Strike("b", kStart + 10s);
  table.Strike("c", kStart + 11s);
  table.Strike("d", kStart + 12s);  // "a" goes
  EXPECT_EQ(table.Size(), 3u);
  // Kept, this would have been its fifth.
  EXPECT_FALSE(table.Strike("a", kStart + 13s));  // "b" goes
  // A strike makes its address the youngest: "d" goes for "e", not "c".
  table.Strike("c", kStart + 14s);
  table.Strike("e", kStart + 15s);
  EXPECT_EQ(table.Size(), 3u);
  EXPECT_FALSE(table.Strike("c", kStart + 16s));
  EXPECT_FALSE(table.Strike("c", kStart + 17s));
  EXPECT_TRUE(table.Strike("c", kStart + 18s));
}

TEST(BanTableBound, ASprayOfSingleGuessesDoesNotSetABannedAddressFree) {
  rcon::BanTable::Policy policy;
  policy.max_addresses = 3;
  rcon::BanTable table(policy);
  for (int i = 0; i < 5; ++i) table.Strike("a", kStart + i * 1s);
  ASSERT_TRUE(table.BannedUntil("a", kStart + 5s));
  for (int i = 0; i < 10; ++i) table.Strike("spray " + std::to_string(i), kStart + 6s + i * 1s);
  EXPECT_EQ(table.Size(), 3u);
  EXPECT_TRUE(table.BannedUntil("a", kStart + 20s));
}

TEST(BanTableBound, ASprayFromManyAddressesKeepsTheTableBounded) {
  rcon::BanTable::Policy policy;
  policy.max_addresses = 100;
  rcon::BanTable table(policy);
  for (int i = 0; i < 10'000; ++i) {
    table.Strike("10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256),
                 kStart + i * 1ms);
  }
  EXPECT_EQ(table.Size(), 100u);
}

}  // namespace
}  // namespace devserver
