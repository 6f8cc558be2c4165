// RCON against hostile peers on other loopback addresses (127.0.0.2 and up) while the
// administrator connects from 127.0.0.1: the slots, the auth deadline, the cap per address,
// turning guessers away, the bounded log, the descriptors, and the console's rcon command.
#include "testing/hostile_peers.h"
#include "tests/devserver/rcon/rcon_fixture.h"

#include <regex>
#include <thread>

namespace devserver_test {
namespace {

using Client = RconClient;

class RconGuards : public RconServerTest {
 protected:
  AuthOutcome Try(const std::string& source, std::string_view password) {
    return TryPassword(port_, source, password);
  }

  // Wrong passwords from `source`, each answered as wrong.
  void Guess(const std::string& source, int times) {
    for (int i = 0; i < times; ++i) {
      EXPECT_EQ(Try(source, "guess " + std::to_string(i)), AuthOutcome::kWrongPassword) << i;
    }
  }
};

TEST_F(RconGuards, IdleAndSlowSocketsFromManyAddressesCannotKeepTheAdministratorOut) {
  Serve();
  SlotHolders attack(port_, 16, 16, 17);
  ASSERT_TRUE(server_->WaitForLine("closed: its slot went to a newer connection", 10s))
      << server_->Output();
  // Over a few seconds, so that the slow ones send bytes meanwhile.
  for (int login = 0; login < 10; ++login) {
    EXPECT_EQ(Try("127.0.0.1", kPassword), AuthOutcome::kAccepted) << login;
    std::this_thread::sleep_for(250ms);
  }
  auto admin = Authenticated();
  std::this_thread::sleep_for(500ms);  // while newcomers keep taking slots
  ExpectServing(*admin, 31);
}

// Peers on eight addresses that reconnect as soon as they are closed: each newcomer pushes out
// the oldest connection that has not authenticated, so a login whose password is a few
// milliseconds on its way would be pushed out in turn. Giving way counts against an address as
// a wrong password does: the churning addresses' connections make room first, from the first
// moments of the attack, and the addresses are soon turned away.
TEST_F(RconGuards, PeersThatReconnectAtOnceAreTurnedAwayAndASlowLoginStillGetsIn) {
  Serve();
  SlotHolders attack(port_, 32, 0, 8);
  ASSERT_TRUE(server_->WaitForLine("closed: its slot went to a newer connection", 10s))
      << server_->Output();
  for (int login = 0; login < 5; ++login) {
    Client admin(port_);
    std::this_thread::sleep_for(50ms);  // the password still on its way
    EXPECT_TRUE(admin.Authenticate(kPassword)) << login;
  }
  EXPECT_EQ(Try(HostileAddress(0), kPassword), AuthOutcome::kClosedUnanswered);
}

TEST_F(RconGuards, AConnectionThatDoesNotAuthenticateInTimeIsClosed) {
  Serve({"--rcon-auth-timeout", "0.5"});
  Client idle(port_, "127.0.0.2");
  auto admin = Authenticated();
  EXPECT_TRUE(idle.ClosedByServer(10s));
  EXPECT_TRUE(server_->WaitForLine(R"(127\.0\.0\.2:\d+ closed: not authenticated within 0\.5 s$)"))
      << server_->Output();
  std::this_thread::sleep_for(1s);
  ExpectServing(*admin, 32);
}

TEST_F(RconGuards, BytesThatTrickleInDoNotPutTheDeadlineOff) {
  Serve({"--rcon-auth-timeout", "0.5"});
  Client slow(port_, "127.0.0.2");
  const std::string packet = Client::Packet(1, Client::kAuth, std::string(200, 'x'));
  bool closed = false;
  for (std::size_t sent = 0; sent < 50 && !closed; ++sent) {
    slow.SendRaw(packet.substr(sent, 1));
    closed = slow.ClosedByServer(100ms);
  }
  EXPECT_TRUE(closed || slow.ClosedByServer(5s));
  EXPECT_TRUE(server_->WaitForLine(R"(127\.0\.0\.2:\d+ closed: not authenticated within 0\.5 s$)"))
      << server_->Output();
}

// Once every slot is taken, an address holding its share pushes out only its own oldest, and
// that counts nothing against it: a local user on the administrator's own address cannot get it
// turned away that way.
TEST_F(RconGuards, AnAddressHoldingItsShareMakesRoomForItsOwnNewcomerFirst) {
  Serve({"--rcon-max-clients", "3", "--rcon-max-per-address", "2"});
  Client other(port_, "127.0.0.3");
  ASSERT_TRUE(server_->WaitForLine(R"(127\.0\.0\.3:\d+ connected$)"));
  Client first(port_, "127.0.0.2");
  ASSERT_TRUE(server_->WaitForLine(R"(127\.0\.0\.2:\d+ connected$)"));
  Client second(port_, "127.0.0.2");
  ASSERT_TRUE(ListingShows(*server_, R"(rcon: sessions: 3 of 3;)")) << server_->Output();
  // More newcomers than the wrong passwords and give-ways that turn an address away.
  std::vector<std::unique_ptr<Client>> newcomers;
  for (int n = 0; n < 6; ++n) newcomers.push_back(std::make_unique<Client>(port_, "127.0.0.2"));
  EXPECT_TRUE(first.ClosedByServer());
  EXPECT_TRUE(second.ClosedByServer());
  for (int n = 0; n < 4; ++n) EXPECT_TRUE(newcomers[n]->ClosedByServer()) << n;
  EXPECT_FALSE(newcomers[5]->ClosedByServer(200ms));
  EXPECT_FALSE(other.ClosedByServer(200ms));
  EXPECT_TRUE(server_->WaitForLine(
      R"(127\.0\.0\.2:\d+ closed: its slot went to a newer connection of its own address$)"))
      << server_->Output();
  EXPECT_EQ(server_->Output().find("turned away for"), std::string::npos) << server_->Output();
  EXPECT_TRUE(other.Authenticate(kPassword));
  auto admin = Authenticated();
  ExpectServing(*admin, 33);
}

TEST_F(RconGuards, ANewcomerTakesTheSlotOfTheOldestUnauthenticatedNeverOfAnAuthenticated) {
  Serve({"--rcon-max-clients", "3"});
  auto admin = Authenticated();
  Client oldest(port_, "127.0.0.2");
  Client younger(port_, "127.0.0.3");
  ASSERT_TRUE(server_->WaitForLine(R"(127\.0\.0\.3:\d+ connected$)"));
  Client newcomer(port_, "127.0.0.4");
  EXPECT_TRUE(oldest.ClosedByServer());
  EXPECT_TRUE(
      server_->WaitForLine(R"(127\.0\.0\.2:\d+ closed: its slot went to a newer connection$)"))
      << server_->Output();
  EXPECT_FALSE(younger.ClosedByServer(200ms));
  ExpectServing(*admin, 34);
  // Every slot authenticated: the newcomer is the one refused.
  ASSERT_TRUE(younger.Authenticate(kPassword));
  ASSERT_TRUE(newcomer.Authenticate(kPassword));
  Client late(port_, "127.0.0.5");
  EXPECT_TRUE(late.ClosedByServer());
  EXPECT_TRUE(server_->WaitForLine(R"(refused: 3 clients connected already, all authenticated$)"));
  ExpectServing(*admin, 35);
  ExpectServing(younger, 36);
  ExpectServing(newcomer, 37);
}

TEST_F(RconGuards, FiveWrongPasswordsTurnTheAddressAwayAndItsRightPasswordIsRefused) {
  Serve();
  Client open_before(port_, "127.0.0.2");
  Guess("127.0.0.2", 5);
  EXPECT_TRUE(server_->WaitForLine(
      R"(rcon 127\.0\.0\.2 turned away for 60 s, until \d\d:\d\d:\d\d, after 5 wrong passwords$)"))
      << server_->Output();
  EXPECT_TRUE(open_before.ClosedByServer());
  EXPECT_EQ(Try("127.0.0.2", kPassword), AuthOutcome::kClosedUnanswered);
  EXPECT_TRUE(server_->WaitForLine(R"(127\.0\.0\.2:\d+ refused: the address is turned away$)"));
  // Others are served meanwhile, and can still make mistakes of their own.
  EXPECT_EQ(Try("127.0.0.3", "typo"), AuthOutcome::kWrongPassword);
  EXPECT_EQ(Try("127.0.0.3", kPassword), AuthOutcome::kAccepted);
  auto admin = Authenticated();
  ExpectServing(*admin, 38);
}

TEST_F(RconGuards, ARightPasswordClearsTheCount) {
  Serve();
  Guess("127.0.0.2", 4);
  EXPECT_EQ(Try("127.0.0.2", kPassword), AuthOutcome::kAccepted);
  Guess("127.0.0.2", 4);
  EXPECT_EQ(Try("127.0.0.2", kPassword), AuthOutcome::kAccepted);
  EXPECT_EQ(server_->Output().find("turned away"), std::string::npos) << server_->Output();
}

TEST_F(RconGuards, BansAreListedAndLiftedRepeatsDoubleAndARightPasswordForgetsThem) {
  Serve();
  Guess("127.0.0.2", 5);
  ASSERT_TRUE(server_->WaitForLine(R"(rcon 127\.0\.0\.2 turned away for 60 s)"));
  server_->Send("rcon\n");
  EXPECT_TRUE(server_->WaitForLine(R"(rcon: sessions: \d+ of 16; addresses turned away: 1$)"));
  EXPECT_TRUE(
      server_->WaitForLine(R"(rcon 127\.0\.0\.2 turned away until \d\d:\d\d:\d\d \(\d+ s more\)$)"))
      << server_->Output();
  server_->Send("rcon unban 127.0.0.2\n");
  EXPECT_TRUE(server_->WaitForLine(EndsWith("rcon 127.0.0.2 is no longer turned away")));
  Guess("127.0.0.2", 5);
  EXPECT_TRUE(server_->WaitForLine(R"(rcon 127\.0\.0\.2 turned away for 120 s)"))
      << server_->Output();
  server_->Send("RCON UNBAN 127.0.0.2\n");
  ASSERT_TRUE(server_->WaitForLine(EndsWith("rcon 127.0.0.2 is no longer turned away")));
  EXPECT_EQ(Try("127.0.0.2", kPassword), AuthOutcome::kAccepted);
  // The right password forgot the count and the repeats: a first offender's minute again.
  Guess("127.0.0.2", 4);
  EXPECT_EQ(Try("127.0.0.2", kPassword), AuthOutcome::kAccepted);
  Guess("127.0.0.2", 5);
  server_->Send("rcon\n");
  EXPECT_TRUE(
      server_->WaitForLine(R"(rcon 127\.0\.0\.2 turned away until .* \((5\d|60) s more\)$)"))
      << server_->Output();
  server_->Send("rcon unban 127.0.0.2\n");
  ASSERT_TRUE(server_->WaitForLine(EndsWith("rcon 127.0.0.2 is no longer turned away")));
  server_->Send("rcon unban 127.0.0.2\n");
  EXPECT_TRUE(server_->WaitForLine(EndsWith("rcon 127.0.0.2 was not turned away")));
}

// The lines about hostile addresses in the output of a server that has stopped.
std::vector<std::string> HostileLines(const std::string& output) {
  return LinesMatching(output, R"(rcon(: | 127\.0\.0\.([2-9]|\d\d\d?)[ :]))");
}

TEST_F(RconGuards, APeerThatKeepsTryingWritesAFewLinesWithCountsAndNoPassword) {
  Serve();
  Guess("127.0.0.2", 5);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(Try("127.0.0.2", "guess after the ban"), AuthOutcome::kClosedUnanswered);
  }
  auto admin = Authenticated();
  ExpectServing(*admin, 39);
  server_->Send("quit\n");
  ASSERT_EQ(server_->WaitForExit(10s), 0);
  const std::vector<std::string> lines = HostileLines(server_->Output());
  EXPECT_LE(lines.size(), 20u) << server_->Output();
  // Every refusal is in the log, alone or in a count.
  long long refusals = 0;
  const std::regex count(R"(refused: the address is turned away \((\d+) more within 10 s\)$)");
  for (const std::string& line : lines) {
    std::smatch match;
    if (std::regex_search(line, match, count)) {
      refusals += std::stoll(match[1].str());
    } else if (line.ends_with("refused: the address is turned away")) {
      ++refusals;
    }
  }
  EXPECT_EQ(refusals, 1000) << server_->Output();
  EXPECT_EQ(server_->Output().find("guess"), std::string::npos);
  EXPECT_EQ(server_->Output().find(kPassword), std::string::npos);
}

TEST_F(RconGuards, GuessesFromManyAddressesShareABoundedLog) {
  // Every guess compared, so that each address earns its ban.
  Serve({"--rcon-guess-rate", "1000"});
  for (int address = 0; address < 30; ++address) Guess(HostileAddress(address), 5);
  server_->Send("rcon\n");
  EXPECT_TRUE(server_->WaitForLine(R"(addresses turned away: 30$)")) << server_->Output();
  server_->Send("quit\n");
  ASSERT_EQ(server_->WaitForExit(10s), 0);
  const std::vector<std::string> lines = HostileLines(server_->Output());
  // The report's 30 lines come on top of what the guesses caused.
  EXPECT_LE(lines.size(), 100u + 30u) << server_->Output();
  EXPECT_TRUE(
      server_->WaitForLine(R"(rcon: \d+ more events about connections left out of the log)"))
      << server_->Output();
}

// A new address for every connection and four wrong passwords on each: no bound per address
// ever bites, and the server-wide budget does. The administrator's address, which has logged
// in before, gets in at once all the same.
TEST_F(RconGuards, GuessingFromRotatingAddressesGoesNoFasterThanTheServerWideBudget) {
  Serve();
  Authenticated().reset();
  long long wrong = 0;
  std::thread attack([&] { wrong = GuessFromRotatingAddresses(port_, 4s); });
  std::this_thread::sleep_for(500ms);
  int in_time = 0;
  for (int day = 1; day <= 20; ++day) {
    const AdminLogin login = LogInAndSetDay(port_, "127.0.0.1", kPassword, 0ms, day);
    in_time += login.outcome == AuthOutcome::kAccepted && login.answered && login.verdict < 1s;
    std::this_thread::sleep_for(100ms);
  }
  attack.join();
  EXPECT_EQ(in_time, 20);
  // 10 a second and 30 at once, by default; before the budget, thousands a second.
  EXPECT_LE(wrong, 30 + 10 * 5) << wrong;
  server_->Send("quit\n");
  ASSERT_EQ(server_->WaitForExit(10s), 0);
  const auto hostile = LinesMatching(server_->Output(), R"(rcon(: | 127\.\d+\.\d+\.\d+:))");
  EXPECT_LE(hostile.size() - LinesMatching(server_->Output(), R"(rcon 127\.0\.0\.1:)").size(), 200u)
      << server_->Output();
}

// A spray of new addresses from one /24, one wrong password each, while an administrator logs
// in from another network, each time from an address the server has never seen: the spray's
// network takes at most its share of the server-wide budget, and the rest stays open.
TEST_F(RconGuards, ASprayFromOneNetworkLeavesTheBudgetOpenToANewAdministratorElsewhere) {
  Serve();
  Spray spray;
  std::thread attack([&] { spray = GuessFromOneNetwork(port_, "127.0.1.", 8s); });
  std::this_thread::sleep_for(1s);
  int in_time = 0;
  for (int day = 1; day <= 20; ++day) {
    const std::string source = "127.0.2." + std::to_string(4 + day);
    const AdminLogin login = LogInAndSetDay(port_, source, kPassword, 0ms, day);
    in_time += login.outcome == AuthOutcome::kAccepted && login.answered && login.verdict < 3s;
    std::this_thread::sleep_for(100ms);
  }
  attack.join();
  RecordProperty("spray_connections", std::to_string(spray.connections));
  RecordProperty("administrator_in", std::to_string(in_time));
  EXPECT_GE(in_time, 18) << spray.connections << " connections of the spray";
  // The server-wide bound holds all the same: 30 at once, then 10 a second.
  EXPECT_LE(spray.wrong, 30 + 10 * 9) << spray.wrong;
}

// Before, the addresses that had logged in lived in memory alone: after a restart, under a
// spray that spends the budget, the administrator's address got in 0 of 30.
TEST_F(RconGuards, AnAddressThatLoggedInKeepsItsStandingAcrossARestart) {
  Serve();
  ASSERT_TRUE(LogInAndSetDay(port_, "127.0.3.9", kPassword, 0ms, 5).answered);
  server_->Send("quit\n");
  ASSERT_EQ(server_->WaitForExit(10s), 0);
  const auto file = StateHome() / "horolane-devserver" / "rcon-logged-in";
  EXPECT_NE(ReadFile(file).find("\n127.0.3.9\n"), std::string::npos) << ReadFile(file);
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  Serve();
  long long wrong = 0;
  std::thread attack([&] { wrong = GuessFromRotatingAddresses(port_, 4s); });
  std::this_thread::sleep_for(500ms);
  int in_time = 0;
  for (int day = 1; day <= 20; ++day) {
    const AdminLogin login = LogInAndSetDay(port_, "127.0.3.9", kPassword, 0ms, day);
    in_time += login.outcome == AuthOutcome::kAccepted && login.answered && login.verdict < 1s;
    std::this_thread::sleep_for(100ms);
  }
  attack.join();
  EXPECT_EQ(in_time, 20);
  EXPECT_LE(wrong, 30 + 10 * 5) << wrong;
}

TEST_F(RconGuards, TheConsoleListsSessionsAndKicksThemByIdOrAddress) {
  Serve();
  auto admin = Authenticated();
  ExpectServing(*admin, 40);
  ExpectServing(*admin, 41);
  Client first(port_, "127.0.0.2");
  Client second(port_, "127.0.0.2");
  Client third(port_, "127.0.0.3");
  // The log folds the later connections into a later count, so the listing itself shows
  // when the server has accepted them all.
  ASSERT_TRUE(ListingShows(*server_, R"(rcon: sessions: 4 of 16; addresses turned away: 0$)"))
      << server_->Output();
  EXPECT_TRUE(server_->WaitForLine(
      R"(rcon session \d+: 127\.0\.0\.1:\d+, authenticated, \d+ s, 2 commands$)"))
      << server_->Output();
  const auto listed = server_->WaitForLine(
      R"(rcon session \d+: (127\.0\.0\.2:\d+), not authenticated, \d+ s, 0 commands$)");
  ASSERT_TRUE(listed) << server_->Output();
  const std::string peer = listed->groups.at(0);
  const auto listed_id = server_->WaitForLine(
      R"(rcon session (\d+): 127\.0\.0\.3:\d+, not authenticated, \d+ s, 0 commands$)");
  ASSERT_TRUE(listed_id) << server_->Output();
  const std::string id = listed_id->groups.at(0);
  server_->Send("rcon kick " + id + "\n");
  EXPECT_TRUE(server_->WaitForLine(EndsWith("rcon kick " + id + ": sessions closed: 1")));
  server_->Send("rcon kick " + peer + "\n");
  EXPECT_TRUE(server_->WaitForLine(EndsWith("rcon kick " + peer + ": sessions closed: 1")));
  server_->Send("rcon kick 127.0.0.2\n");
  EXPECT_TRUE(server_->WaitForLine(EndsWith("rcon kick 127.0.0.2: sessions closed: 1")));
  EXPECT_TRUE(first.ClosedByServer());
  EXPECT_TRUE(second.ClosedByServer());
  EXPECT_TRUE(third.ClosedByServer());
  server_->Send("rcon kick 999999\n");
  EXPECT_TRUE(server_->WaitForLine(EndsWith("rcon kick 999999: sessions closed: 0")));
  server_->Send("rcon kick 127.0.0.2:70000\n");
  EXPECT_TRUE(server_->WaitForLine(
      EndsWith("rcon kick 127.0.0.2:70000: not a session id, ADDRESS:PORT or an address")));
  server_->Send("rcon kick somewhere\n");
  EXPECT_TRUE(server_->WaitForLine(
      EndsWith("rcon kick somewhere: not a session id, ADDRESS:PORT or an address")));
  server_->Send("rcon frobnicate\n");
  EXPECT_TRUE(server_->WaitForLine(EndsWith(
      "rcon frobnicate: use rcon, rcon kick ID|ADDRESS:PORT|ADDRESS or rcon unban ADDRESS")));
  server_->Send("rcon unban nowhere\n");
  EXPECT_TRUE(server_->WaitForLine(EndsWith("rcon unban nowhere: not an address")));
  ExpectServing(*admin, 42);
  server_->Send("rcon kick 127.0.0.1\n");
  EXPECT_TRUE(admin->ClosedByServer());
  EXPECT_TRUE(server_->WaitForLine(R"(127\.0\.0\.1:\d+ closed: kicked from the console$)"));
}

// IPv6 peers in brackets, as ADDRESS:PORT is written for them, in the log, the listing and the
// kick; the listener's own line too.
TEST_F(RconGuards, IPv6PeersAreWrittenInBracketsAndKickedSo) {
  server_ =
      Start({"--rcon-bind", "::1", "--rcon-port", "0"}, {{"HOROLANE_RCON_PASSWORD", kPassword}});
  const auto listening = server_->WaitForLine(R"(RCON listening on \[::1\]:(\d+)$)");
  ASSERT_TRUE(listening) << server_->Output();
  port_ = std::stoi(listening->groups.at(0));
  Client admin(port_, "::1");
  ASSERT_TRUE(admin.Authenticate(kPassword));
  const auto peer = server_->WaitForLine(R"(rcon (\[::1\]:\d+) authenticated$)");
  ASSERT_TRUE(peer) << server_->Output();
  server_->Send("rcon\n");
  EXPECT_TRUE(server_->WaitForLine(
      R"(rcon session \d+: )" +
      std::regex_replace(peer->groups.at(0), std::regex(R"([\[\]])"), R"(\$&)") +
      ", authenticated"))
      << server_->Output();
  server_->Send("rcon kick " + peer->groups.at(0) + "\n");
  EXPECT_TRUE(
      server_->WaitForLine(EndsWith("rcon kick " + peer->groups.at(0) + ": sessions closed: 1")))
      << server_->Output();
  EXPECT_TRUE(admin.ClosedByServer());
}

TEST_F(RconGuards, WithRconOffTheConsoleSaysSo) {
  auto server = Start();
  ASSERT_TRUE(server->WaitForLine("RCON off"));
  server->Send("rcon\n");
  EXPECT_TRUE(server->WaitForLine(EndsWith("RCON is off")));
}

// The server under `prlimit`, with RCON on an ephemeral port.
class RconDescriptors : public DevServerTest {
 protected:
  std::unique_ptr<ServerProcess> StartLimited(const std::string& nofile,
                                              const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"--server-dir",       ServerDir().string(), "--plugin",
                                     HOROLANE_PLUGIN_PATH, "--rcon-port",        "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<ServerProcess>(
        args,
        std::map<std::string, std::string>{{"HOROLANE_RCON_PASSWORD", kPassword},
                                           {"XDG_STATE_HOME", StateHome().string()}},
        std::vector<std::string>{"/usr/bin/prlimit", "--nofile=" + nofile, "--"});
  }
};

TEST_F(RconDescriptors, ACapThatCannotFitUnderTheHardLimitStopsTheStart) {
  auto server = StartLimited("100:100", {"--rcon-max-clients", "80"});
  EXPECT_TRUE(server->WaitForLine(EndsWith(
      "RCON: --rcon-max-clients 80 needs 144 open files (64 beside the connections), but the "
      "hard limit is 100: allow at most 36 clients, or raise the limit (ulimit -n)")))
      << server->Output() << server->Errors();
  EXPECT_EQ(server->WaitForExit(), 1);
  EXPECT_EQ(server->Output().find("loaded plugin"), std::string::npos);
}

TEST_F(RconDescriptors, TheSoftLimitIsRaisedAndAReloadStillLoadsWithEverySlotTaken) {
  auto server = StartLimited("40:400", {"--rcon-max-clients", "100"});
  EXPECT_TRUE(server->WaitForLine(
      EndsWith("RCON: raised the limit on open files from 40 to 164 for --rcon-max-clients 100")))
      << server->Output() << server->Errors();
  const auto listening = server->WaitForLine(R"(RCON listening on 127\.0\.0\.1:(\d+)$)");
  ASSERT_TRUE(listening) << server->Output();
  const int port = std::stoi(listening->groups.at(0));
  SlotHolders attack(port, 120, 0, 30);
  ASSERT_TRUE(ListingShows(*server, R"(rcon: sessions: 100 of 100;)")) << server->Output();
  for (int round = 0; round < 3; ++round) {
    server->Send("reload\n");
    EXPECT_TRUE(server->WaitForLine("unloaded plugin")) << server->Output();
    EXPECT_TRUE(server->WaitForLine("loaded plugin")) << server->Output();
  }
  RconClient admin(port);
  EXPECT_TRUE(admin.Authenticate(kPassword));
  server->Send("quit\n");
  EXPECT_EQ(server->WaitForExit(10s), 0) << server->Output();
  EXPECT_EQ(server->Output().find("Too many open files"), std::string::npos) << server->Output();
  EXPECT_EQ(server->Output().find("accept failed"), std::string::npos);
}

}  // namespace
}  // namespace devserver_test
