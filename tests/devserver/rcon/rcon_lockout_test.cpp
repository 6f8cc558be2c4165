// The administrator's logins while peers without the password hold on to RCON in the ways that
// once kept everyone out: idle sockets on the administrator's own address, over IPv4 and IPv6;
// a spray from more addresses than the server remembers, with the password on its way for a
// while; and every slot taken by authenticated sessions that sit idle. Each case is twenty
// logins, each followed by a day.set that must reach the log, while the attack goes on.
#include "testing/hostile_peers.h"
#include "tests/devserver/rcon/rcon_fixture.h"

#include <thread>

namespace devserver_test {
namespace {

constexpr int kLogins = 20;

class RconLockOut : public RconServerTest {
 protected:
  // A login from `source` whose password leaves `delay` after the connection: whether it was
  // accepted and had its day.set answered and in the log.
  bool Served(const std::string& source, std::chrono::milliseconds delay, int day) {
    const AdminLogin login = LogInAndSetDay(port_, source, kPassword, delay, day);
    return login.outcome == AuthOutcome::kAccepted && login.answered &&
           server_->WaitForLine("\\] day " + std::to_string(day) + " by ", 2s).has_value();
  }

  // Twenty logins, the n-th with its password leaving `delay(n)` after the connection; how many
  // were served.
  template <typename Delay>
  int Logins(const std::string& source, Delay delay, int first_day) {
    int served = 0;
    for (int n = 0; n < kLogins; ++n) served += Served(source, delay(n), first_day + n);
    return served;
  }

  // The number of lines the server wrote, once it has stopped.
  std::size_t LinesAtTheEnd() {
    server_->Send("quit\n");
    EXPECT_EQ(server_->WaitForExit(10s), 0) << server_->Output();
    return LinesMatching(server_->Output(), ".").size();
  }
};

struct OwnAddress {
  const char* bind;
  const char* source;
};

std::ostream& operator<<(std::ostream& out, const OwnAddress& own) { return out << own.source; }

class RconLockOutOnTheOwnAddress : public RconLockOut,
                                   public ::testing::WithParamInterface<OwnAddress> {};

// Every local user is 127.0.0.1 (or ::1) to a server bound to loopback: four idle sockets there,
// opened again whenever one is closed, are the address's whole share.
TEST_P(RconLockOutOnTheOwnAddress, IdleSocketsOfALocalUserDoNotKeepTheAdministratorOut) {
  server_ = Start({"--rcon-bind", GetParam().bind, "--rcon-port", "0"},
                  {{"HOROLANE_RCON_PASSWORD", kPassword}});
  const auto listening = server_->WaitForLine(R"(RCON listening on .*:(\d+)$)");
  ASSERT_TRUE(listening) << server_->Output();
  port_ = std::stoi(listening->groups.at(0));
  SlotHolders attack(port_, 4, GetParam().source);
  ASSERT_TRUE(ListingShows(*server_, R"(rcon: sessions: 4 of 16;)")) << server_->Output();
  EXPECT_GE(Logins(
                GetParam().source, [](int) { return 0ms; }, 100),
            kLogins - 1)
      << server_->Output();
  EXPECT_LE(LinesAtTheEnd(), 400u) << server_->Output();
}

INSTANTIATE_TEST_SUITE_P(OverIPv4AndIPv6, RconLockOutOnTheOwnAddress,
                         ::testing::Values(OwnAddress{"127.0.0.1", "127.0.0.1"},
                                           OwnAddress{"::1", "::1"}),
                         [](const auto& param) { return param.index == 0 ? "IPv4" : "IPv6"; });

class RconLockOutUnderASpray : public RconLockOut, public ::testing::WithParamInterface<bool> {};

// 64 connections, each opened again from the next of 5,000 addresses as soon as it is pushed
// out: more addresses than the table of wrong passwords and give-ways holds, so that none of
// them stays on record there. The administrator sends each password 20 to 100 ms after
// connecting, from an address that has logged in before or not.
TEST_P(RconLockOutUnderASpray, ASprayFromMoreAddressesThanTheTableHoldsDoesNotPushOutASlowLogin) {
  Serve();
  if (GetParam()) ExpectServing(*Authenticated(), 150);
  const auto spray = SlotHolders::Spray(port_, 64, 5000);
  ASSERT_TRUE(server_->WaitForLine("closed: its slot went to a newer connection", 10s))
      << server_->Output();
  // Until the spray has come round its addresses: from then on each of them is one whose
  // connection gave way before, as in a spray that goes on, however fast this machine runs it.
  for (int polls = 0; polls < 1500 && spray->Closed() < 6000; ++polls) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_GE(spray->Closed(), 6000) << server_->Output();
  EXPECT_GE(Logins(
                "127.0.0.1", [](int n) { return 20ms + n * 80ms / (kLogins - 1); }, 200),
            kLogins - 1)
      << server_->Output();
  EXPECT_GT(spray->Closed(), 1000);
  EXPECT_LE(LinesAtTheEnd(), 400u) << server_->Output();
  // The evictions are in the log, in one count however many addresses they came from.
  EXPECT_FALSE(LinesMatching(server_->Output(),
                             R"(rcon: \d{4,} connections not yet )"
                             R"(authenticated gave way to newcomers within 10 s$)")
                   .empty())
      << server_->Output();
}

INSTANTIATE_TEST_SUITE_P(FromAnAddressKnownOrNot, RconLockOutUnderASpray, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Known" : "New"; });

// A tool that leaks connections: every slot authenticated, and each one that closes taken
// again at once. The session idle longest gives way to a newcomer, once it has been idle for
// --rcon-idle-give-way seconds.
TEST_F(RconLockOut, AuthenticatedSessionsThatSitIdleGiveWayToTheAdministrator) {
  Serve({"--rcon-idle-give-way", "0.5"});
  std::vector<std::unique_ptr<RconClient>> leaked;
  const auto leak = [&] {
    std::erase_if(leaked, [](const auto& client) { return client->ClosedByServer(20ms); });
    for (int n = static_cast<int>(leaked.size()); n < 16; ++n) {
      leaked.push_back(std::make_unique<RconClient>(port_, HostileAddress(n % 4).c_str()));
      EXPECT_TRUE(leaked.back()->Authenticate(kPassword));
    }
  };
  // Until the listing shows every slot taken: the server may not have seen a close yet.
  const auto every_slot_leaked = [&] {
    for (int tries = 0; tries < 50; ++tries) {
      leak();
      server_->Send("rcon\n");
      if (server_->WaitForLine(R"(rcon: sessions: 16 of 16;)", 200ms)) return true;
    }
    return false;
  };
  ASSERT_TRUE(every_slot_leaked()) << server_->Output();
  std::this_thread::sleep_for(1s);
  int served = 0;
  for (int n = 0; n < kLogins; ++n) {
    ASSERT_TRUE(every_slot_leaked()) << server_->Output();
    served += Served("127.0.0.1", 0ms, 300 + n);
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_GE(served, kLogins - 1) << server_->Output();
  EXPECT_LE(LinesAtTheEnd(), 1000u) << server_->Output();
  EXPECT_GE(LinesMatching(server_->Output(),
                          R"(127\.0\.0\.[2-5]:\d+ closed: idle for \d+ s with every slot )"
                          R"(authenticated; its slot went to a newcomer$)")
                .size(),
            static_cast<std::size_t>(kLogins - 1))
      << server_->Output();
}

}  // namespace
}  // namespace devserver_test
