// RCON as existing clients speak it, through a client written from the wire format.
#include "tests/devserver/rcon/rcon_fixture.h"

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <thread>

namespace devserver_test {
namespace {

using Client = RconClient;

// Gives every test here a server of its own, already listening, so a lock-out or a changed day
// does not carry over from one test to the next. Tests reach it through `port_` for the wire and
// `server_` for the log; many check both, as the answer to a `day.set` that worked is empty.
class Rcon : public RconServerTest {
 protected:
  void SetUp() override {
    // An override replaces the base's set-up, so without this call it would not run at all.
    RconServerTest::SetUp();
    Serve();
  }
};

// The verdict comes alone, the first packet after the auth packet: clients that read one
// packet per read, or take the first packet as the verdict, get it right.
TEST_F(Rcon, RightPasswordGetsTheAuthResponseAloneWithTheRequestsId) {
  Client client(port_);
  client.Send(7, Client::kAuth, kPassword);
  EXPECT_EQ(client.Receive(), (RconReply{7, Client::kAuthResponse, ""}));
  EXPECT_TRUE(server_->WaitForLine("authenticated$"));
  // Also the check that nothing followed the verdict: a stray packet would be read here in place
  // of the answer with id 8.
  client.Send(8, Client::kExecCommand, "day.set 8");
  EXPECT_EQ(client.Receive(), (RconReply{8, Client::kResponseValue, ""}));
}

// A person's shell asks again after a wrong password and sends the next one on the same
// connection: it stays open, until the address is turned away.
TEST_F(Rcon, WrongPasswordGetsIdMinusOneAndTheConnectionStaysOpenForAnotherTry) {
  Client client(port_);
  // A wrong password in this file, where `kPassword` comes from the fixture; the in-process test
  // has a constant of its own with this text.
  client.Send(7, Client::kAuth, "correct horse");
  EXPECT_EQ(client.Receive(), (RconReply{-1, Client::kAuthResponse, ""}));
  // Nothing else, and the connection still open.
  EXPECT_FALSE(client.ClosedByServer(300ms));
  EXPECT_TRUE(server_->WaitForLine("failed to authenticate$"));
  EXPECT_TRUE(client.Authenticate(kPassword, 8));
  ExpectServing(client, 21);
}

TEST_F(Rcon, AConnectionThatKeepsGuessingClosesWhenItsAddressIsTurnedAway) {
  Client client(port_, "127.0.0.2");
  // The fifth guess brings the lock-out and still gets its verdict: ids 0 to 4 are all answered
  // with -1, and only then does the connection close.
  for (int guess = 0; guess < 5; ++guess) {
    client.Send(guess, Client::kAuth, "guess " + std::to_string(guess));
    EXPECT_EQ(client.Receive(), (RconReply{-1, Client::kAuthResponse, ""})) << guess;
  }
  EXPECT_TRUE(client.ClosedByServer());
  EXPECT_TRUE(server_->WaitForLine(
      R"(127\.0\.0\.2:\d+ closed: wrong password; the address is turned away$)"))
      << server_->Output();
  auto admin = Authenticated();
  ExpectServing(*admin, 22);
}

// Clients that mark the end of an answer with an empty command read up to its empty answer.
TEST_F(Rcon, AnEmptyCommandGetsAnEmptyAnswer) {
  auto client = Authenticated();
  client->Send(9, Client::kExecCommand, "day.set 23");
  // Sent before the first answer is read. The two answers have the same type and body, so only the
  // ids 9 and 10 tell the end mark from the command's own answer.
  client->Send(10, Client::kExecCommand, "");
  EXPECT_EQ(client->Receive(), (RconReply{9, Client::kResponseValue, ""}));
  EXPECT_EQ(client->Receive(), (RconReply{10, Client::kResponseValue, ""}));
  EXPECT_TRUE(server_->WaitForLine("\\] day 23 by ")) << server_->Output();
  EXPECT_EQ(server_->Output().find("unknown command"), std::string::npos) << server_->Output();
}

TEST_F(Rcon, DaySetForcesTheDayAndGetsAnEmptyAnswer) {
  auto client = Authenticated();
  client->Send(11, Client::kExecCommand, "day.set 42");
  EXPECT_EQ(client->Receive(), (RconReply{11, Client::kResponseValue, ""}));
  // With an empty answer the log line is what shows that the day was changed.
  EXPECT_TRUE(server_->WaitForLine("\\] day 42 by ")) << server_->Output();
}

TEST_F(Rcon, CommandsMatchAsciiCaseInsensitively) {
  auto client = Authenticated();
  client->Send(12, Client::kExecCommand, "Day.Set 43");
  EXPECT_EQ(client->Receive(), (RconReply{12, Client::kResponseValue, ""}));
  EXPECT_TRUE(server_->WaitForLine("\\] day 43 by ")) << server_->Output();
}

TEST_F(Rcon, UnknownCommandGetsAShortText) {
  auto client = Authenticated();
  // The answer names only the first word, "listplayers"; "now" is left out of it.
  client->Send(5, Client::kExecCommand, "listplayers now");
  EXPECT_EQ(client->Receive(),
            (RconReply{5, Client::kResponseValue, "unknown command: listplayers"}));
}

// An administrator over RCON reads back what the console's status shows, and asks what a
// command does; the answers are lines as a client prints them, without the log's prefix.
TEST_F(Rcon, StatusAndHelpAnswerAsTheServersOwnCommands) {
  auto client = Authenticated();
  client->Send(5, Client::kExecCommand, "day.set 42");
  ASSERT_EQ(client->Receive(), (RconReply{5, Client::kResponseValue, ""}));
  client->Send(6, Client::kExecCommand, "STATUS");
  const auto status = client->Receive();
  ASSERT_TRUE(status.has_value());
  // Exactly one line must match, so a status that leaves the day out fails, and so does one that
  // shows it twice.
  EXPECT_EQ(LinesMatching(status->body, "^day number: 42$").size(), 1u) << status->body;
  EXPECT_EQ(LinesMatching(status->body, R"(^local time: \d{4}-\d\d-\d\d )").size(), 1u);
  EXPECT_EQ(LinesMatching(status->body, "^policies: none on$").size(), 1u) << status->body;
  client->Send(7, Client::kExecCommand, "help day.set");
  EXPECT_EQ(client->Receive(),
            (RconReply{7, Client::kResponseValue,
                       "day.set N       the plugin's: set the game's day number to N at once "
                       "(e.g.\n                day.set 42); a policy that is on writes over it at "
                       "its next\n                action"}));
  client->Send(8, Client::kExecCommand, "help");
  const auto help = client->Receive();
  ASSERT_TRUE(help.has_value());
  // One count for three alternatives: the lines for `status`, `help [COMMAND]` and `day.set N`,
  // each at the start of a line and followed by a space.
  EXPECT_EQ(LinesMatching(help->body, "^(status|help \\[COMMAND\\]|day\\.set N) ").size(), 3u)
      << help->body;
  // The command is the first word; before, "help status extra args" answered "no command".
  client->Send(10, Client::kExecCommand, "help status extra args");
  const auto extra = client->Receive();
  ASSERT_TRUE(extra.has_value());
  EXPECT_TRUE(extra->body.starts_with("status ")) << extra->body;
  // An argument that is no number is reported but not refused: the client gets the note, the log
  // gets it too, and the day is set to 0. The id goes down from 10 to 9 here, as ids are echoed
  // and need not rise.
  client->Send(9, Client::kExecCommand, "day.set abc");
  EXPECT_EQ(client->Receive(),
            (RconReply{9, Client::kResponseValue, "day.set abc: the plugin reads this as 0"}));
  EXPECT_TRUE(server_->WaitForLine(EndsWith("rcon: day.set abc: the plugin reads this as 0")));
  EXPECT_TRUE(server_->WaitForLine(EndsWith("day 0 by rcon; no policy is on: it stands")));
}

TEST_F(Rcon, ServerBuiltInsAreNotRconCommands) {
  auto client = Authenticated();
  client->Send(5, Client::kExecCommand, "quit");
  EXPECT_EQ(client->Receive(), (RconReply{5, Client::kResponseValue, "unknown command: quit"}));
  // The server must still answer, which it would not if `quit` had reached its own console
  // command.
  ExpectServing(*client, 6);
}

TEST_F(Rcon, AnEmptyResponsePacketIsMirroredAfterTheCommandsAnswer) {
  auto client = Authenticated();
  // One write carries both packets, so the server may find the empty one already waiting while the
  // command still runs; its mirror, with id 31, must not overtake answer 30.
  client->SendRaw(Client::Packet(30, Client::kExecCommand, "day.set 30") +
                  Client::Packet(31, Client::kResponseValue, ""));
  EXPECT_EQ(client->Receive(), (RconReply{30, Client::kResponseValue, ""}));
  EXPECT_EQ(client->Receive(), (RconReply{31, Client::kResponseValue, ""}));
}

TEST_F(Rcon, PacketsSplitAcrossWritesAndPipelinedAreTakenInOrder) {
  Client client(port_);
  // The commands do not wait for the verdict. The server has to finish the login before it takes
  // the packet behind it, or it would close the connection for a command before authentication.
  const std::string bytes = Client::Packet(1, Client::kAuth, kPassword) +
                            Client::Packet(2, Client::kExecCommand, "day.set 8") +
                            Client::Packet(3, Client::kExecCommand, "nothing");
  // A write for each byte lets a read end anywhere, even inside the four bytes of the size, so the
  // server must keep an unfinished packet until the rest arrives.
  for (char byte : bytes) client.SendRaw(std::string_view(&byte, 1));
  EXPECT_EQ(client.Receive(), (RconReply{1, Client::kAuthResponse, ""}));
  EXPECT_EQ(client.Receive(), (RconReply{2, Client::kResponseValue, ""}));
  EXPECT_EQ(client.Receive(), (RconReply{3, Client::kResponseValue, "unknown command: nothing"}));
  EXPECT_TRUE(server_->WaitForLine("\\] day 8 by "));
}

// A client that sends its commands and ends its stream at once: the end often reaches the
// server with the data, before it reads, and must still be read after the data and close the
// connection once the answers are out. Many rounds, as the end comes with the data only in
// some.
TEST_F(Rcon, AClientThatSendsAndEndsAtOnceIsAnsweredAndClosed) {
  for (int round = 0; round < 200; ++round) {
    Client client(port_);
    client.SendRaw(Client::Packet(1, Client::kAuth, kPassword) +
                   Client::Packet(2, Client::kExecCommand, "day.set 9"));
    // Ends the sending direction only; the client can still read the two answers and then the
    // close.
    client.EndSending();
    // ASSERT leaves the test at the first bad round, and the message says which one it was.
    ASSERT_EQ(client.Receive(), (RconReply{1, Client::kAuthResponse, ""})) << "round " << round;
    ASSERT_EQ(client.Receive(), (RconReply{2, Client::kResponseValue, ""})) << "round " << round;
    ASSERT_TRUE(client.ClosedByServer()) << "round " << round;
  }
}

// A client that sends without waiting for answers: each command and the empty packet after it
// are answered in the order sent, however the server groups what it reads.
TEST_F(Rcon, TwentyThousandPipelinedPacketsAreEachAnsweredInOrder) {
  constexpr int kCommands = 10'000;
  auto client = Authenticated();
  // Sending needs a thread of its own: if one thread wrote everything before reading, unread
  // answers could fill the socket buffers until the server stopped reading and both sides waited
  // for each other.
  std::thread sender([&client] {
    std::string chunk;
    for (int day = 0; day < kCommands; ++day) {
      // Two ids for each day, without gaps: day 0 takes 10 and 11, day 9999 takes 20008 and 20009.
      // The reader can therefore expect `packet + 10` for the packet it counts from 0.
      chunk += Client::Packet(2 * day + 10, Client::kExecCommand, "day.set " + std::to_string(day));
      chunk += Client::Packet(2 * day + 11, Client::kResponseValue, "");
      // A chunk is sent once it passes 3000 bytes: with four-digit days a pair takes 26 + 14 = 40
      // bytes, so 76 pairs go out as 3040. The second condition sends what is left after the last
      // day; without it the reader would wait for answers to commands never sent.
      if (chunk.size() > 3000 || day + 1 == kCommands) {
        client->SendRaw(chunk);
        chunk.clear();
      }
    }
  });
  int in_order = 0;
  for (int packet = 0; packet < 2 * kCommands; ++packet) {
    const auto reply = client->Receive();
    // Leaves the loop instead of using ASSERT, which would return from the test past the `join`;
    // destroying a thread that is still joinable ends the whole process. The count then shows how
    // far the order held.
    if (!reply || *reply != RconReply{packet + 10, Client::kResponseValue, ""}) break;
    ++in_order;
  }
  sender.join();
  EXPECT_EQ(in_order, 2 * kCommands);
  // The console may drop lines of such a burst; the session goes on as before.
  ExpectServing(*client, 77);
}

TEST_F(Rcon, TwoClientsAtOnceEachGetTheirOwnAnswers) {
  auto first = Authenticated(100);
  auto second = Authenticated(200);
  first->Send(101, Client::kExecCommand, "day.set 1");
  second->Send(201, Client::kExecCommand, "day.set 2");
  second->Send(202, Client::kExecCommand, "what");
  first->Send(102, Client::kExecCommand, "day.set 3");
  // The second client is read first although the first one sent first: answers wait on their own
  // connection. The ids, from 101 and from 201, would give away an answer sent to the wrong
  // client.
  EXPECT_EQ(second->Receive(), (RconReply{201, Client::kResponseValue, ""}));
  EXPECT_EQ(second->Receive(), (RconReply{202, Client::kResponseValue, "unknown command: what"}));
  EXPECT_EQ(first->Receive(), (RconReply{101, Client::kResponseValue, ""}));
  EXPECT_EQ(first->Receive(), (RconReply{102, Client::kResponseValue, ""}));
  EXPECT_TRUE(server_->WaitForLine("\\] day 3 by "));
}

TEST_F(Rcon, BytesThatAreNotUtf8AreLoggedAsReplacementCharacters) {
  auto client = Authenticated();
  // Three bytes that cannot be decoded: E9 opens a sequence that the space breaks off, C0 never
  // occurs in UTF-8, and AF is a continuation byte with nothing to continue. Each becomes one
  // U+FFFD (EF BF BD) in the log, three in all.
  client->Send(40, Client::kExecCommand, "listplayers caf\xE9 \xC0\xAF");
  EXPECT_EQ(client->Receive(),
            (RconReply{40, Client::kResponseValue, "unknown command: listplayers"}));
  const auto line = server_->WaitForLine(": listplayers caf");
  ASSERT_TRUE(line) << server_->Output();
  EXPECT_TRUE(line->text.ends_with(": listplayers caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD"))
      << line->text;
}

// Before, every command's line was written: 2.6 MB of log a second under a flood of status.
// Now the commands of authenticated sessions are held to a bounded rate of their own, repeats
// counted, and each is still answered.
TEST_F(Rcon, AFloodOfCommandsWritesAFewLinesWithCountsAndEveryAnswer) {
  auto client = Authenticated();
  constexpr int kCommands = 2000;
  // Even ids send the same text, `status`, and odd ones a new text each time, such as `day.set 3`
  // and `day.set 5`. This feeds both ways of saving lines: 1000 repeats that can be counted on one
  // line, and 1000 different commands that cannot.
  for (int id = 2; id < 2 + kCommands; ++id) {
    client->Send(id, Client::kExecCommand,
                 id % 2 == 0 ? "status" : "day.set " + std::to_string(id));
    const auto reply = client->Receive();
    ASSERT_TRUE(reply) << id;
    // Only the id is compared, as the body differs between the two commands and the status shows
    // the local time.
    ASSERT_EQ(reply->id, id);
  }
  ExpectServing(*client, 7);
  server_->Send("quit\n");
  // The output is read only after the exit, so that it also holds what the server wrote last.
  ASSERT_EQ(server_->WaitForExit(10s), 0);
  const std::string output = server_->Output();
  const auto lines = LinesMatching(output, R"(rcon 127\.0\.0\.1:\d+: (status|day\.set))");
  // 40 lines an interval, and the counts after it.
  EXPECT_LE(lines.size(), 100u) << output;
  EXPECT_FALSE(
      LinesMatching(output, R"(rcon 127\.0\.0\.1:\d+: status \(\d+ more within 10 s\)$)").empty())
      << output;
  EXPECT_FALSE(
      LinesMatching(output, R"(rcon: \d+ more commands of authenticated sessions left out)")
          .empty())
      << output;
}

TEST_F(Rcon, ThePasswordIsNeverLogged) {
  { auto client = Authenticated(); }
  {
    Client wrong(port_);
    wrong.Send(1, Client::kAuth, "a guess at the password");
    EXPECT_EQ(wrong.Receive(), (RconReply{-1, Client::kAuthResponse, ""}));
  }
  server_->Send("quit\n");
  // Waiting for the exit makes the searches below cover the whole log; searched earlier, a
  // password could still be written afterwards.
  ASSERT_EQ(server_->WaitForExit(), 0);
  EXPECT_EQ(server_->Output().find(kPassword), std::string::npos);
  EXPECT_EQ(server_->Output().find("a guess"), std::string::npos);
  EXPECT_EQ(server_->Errors().find(kPassword), std::string::npos);
}

// Bytes that end only the connection they came on.
struct BadInput {
  // Becomes the last part of the test's name, so it has to be unique in the list and made of
  // letters, digits or underscores.
  const char* name;
  // False for input that must be refused as the first bytes on a connection; the others log in
  // first, so that a missing login is not what closes them.
  bool authenticate_first;
  // A std::string, as packets contain NULs at which a C string would end.
  std::string bytes;
  const char* logged;  // the close reason in the log
};

// Writes the size in four bytes, lowest first, then filler in place of a packet: 9 becomes 09 00
// 00 00, and -5, converted to unsigned, becomes FB FF FF FF.
std::string SizeOnly(std::int32_t size, std::size_t bytes_after) {
  std::string packet;
  for (int byte = 0; byte < 4; ++byte) {
    packet.push_back(static_cast<char>((static_cast<std::uint32_t>(size) >> (8 * byte)) & 0xFF));
  }
  return packet + std::string(bytes_after, 'x');
}

// Overwrites the two closing NULs and leaves the length alone, so the size still fits and the
// packet is refused for its ending, not for its size.
std::string WithoutNuls(const std::string& body) {
  std::string packet = Client::Packet(4, Client::kExecCommand, body);
  packet[packet.size() - 1] = 'y';
  packet[packet.size() - 2] = 'z';
  return packet;
}

class RconBadInput : public Rcon, public ::testing::WithParamInterface<BadInput> {};

TEST_P(RconBadInput, ClosesOnlyItsOwnConnection) {
  // Connected before the bad bytes arrive, to show that a session already open survives them; the
  // newcomer at the end shows that the server still accepts logins.
  auto bystander = Authenticated(50);
  Client victim(port_);
  if (GetParam().authenticate_first) {
    ASSERT_TRUE(victim.Authenticate(kPassword, 60));
  }
  victim.SendRaw(GetParam().bytes);
  EXPECT_TRUE(victim.ClosedByServer());
  // The expected reason is matched as part of a pattern, so the dots in "10..4096" stand for any
  // character.
  EXPECT_TRUE(server_->WaitForLine(std::string("closed: ") + GetParam().logged))
      << server_->Output();
  ExpectServing(*bystander, 77);
  auto newcomer = Authenticated(70);
  ExpectServing(*newcomer, 78);
}

// A size counts id, type, body and two NULs. Oversized is 4 + 4 + 4087 + 2 = 4097, one above the
// limit, and ShortSize is 9, one below an empty packet's 10. HttpRequest has "GET " read as its
// size, 0x20544547, far outside the range. NulInsideBody passes its length, 11, because the text
// would otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RconBadInput,
    ::testing::Values(
        BadInput{"Oversized", true, Client::Packet(9, Client::kExecCommand, std::string(4087, 'a')),
                 "packet size 4097 outside 10..4096"},
        BadInput{"NegativeSize", true, SizeOnly(-5, 20), "packet size -5 outside"},
        BadInput{"ShortSize", true, SizeOnly(9, 9), "packet size 9 outside"},
        BadInput{"HttpRequest", false, "GET / HTTP/1.1\r\nHost: x\r\n\r\n", "packet size"},
        BadInput{"MissingNuls", true, WithoutNuls("day.set 1"), "packet not ended by two NULs"},
        BadInput{"NulInsideBody", true,
                 Client::Packet(4, Client::kExecCommand, std::string("day.set 1\0x", 11)),
                 "NUL inside the packet body"},
        BadInput{"CommandBeforeAuthentication", false,
                 Client::Packet(4, Client::kExecCommand, "day.set 13"),
                 "a command before authentication"},
        BadInput{"UnknownType", true, Client::Packet(4, 7, "day.set 13"), "unknown packet type 7"}),
    [](const auto& test) { return test.param.name; });

TEST_F(Rcon, TheLargestPacketIsTaken) {
  auto client = Authenticated();
  // "day.set 44 " is 11 characters, so the body has 4086 and the size is 4 + 4 + 4086 + 2 = 4096,
  // exactly the limit. The day still becomes 44: the filler after the number changes nothing.
  client->Send(9, Client::kExecCommand, "day.set 44 " + std::string(4086 - 11, 'a'));
  EXPECT_EQ(client->Receive(), (RconReply{9, Client::kResponseValue, ""}));
  EXPECT_TRUE(server_->WaitForLine("\\] day 44 by "));
}

TEST_F(Rcon, ACommandBeforeAuthenticationRunsNothing) {
  Client client(port_);
  client.Send(4, Client::kExecCommand, "day.set 13");
  EXPECT_TRUE(client.ClosedByServer());
  // Another client is served before the log is searched, which gives a line about day 13 time to
  // appear if the command had run.
  auto next = Authenticated();
  ExpectServing(*next, 14);
  EXPECT_EQ(server_->Output().find("] day 13 by "), std::string::npos);
}

// Each of these tests starts its server itself, because its options, password source or failure to
// start is what is being tested.
class Limits : public DevServerTest {};

TEST_F(Limits, ConnectionsOverTheCapAreClosedAndTheOthersServed) {
  int port = 0;
  // `port` goes in as 0 and comes back as the port the server listens on.
  auto server = StartWithRcon(port, {"--rcon-max-clients", "1"});
  Client first(port);
  // The login matters: a connection still waiting to authenticate would give its slot to the
  // newcomer, while an authenticated, busy one keeps it and the newcomer is refused.
  ASSERT_TRUE(first.Authenticate(kPassword));
  Client second(port);
  EXPECT_TRUE(second.ClosedByServer());
  EXPECT_TRUE(server->WaitForLine("refused: 1 clients connected already"));
  first.Send(3, Client::kExecCommand, "day.set 3");
  EXPECT_EQ(first.Receive(), (RconReply{3, Client::kResponseValue, ""}));
}

TEST_F(Limits, ACommandRunsAsSoonAsItArrivesNotAtTheNextTick) {
  int port = 0;
  // A tick of 3,600,000 ms is an hour, so an answer that arrives while the test waits cannot have
  // come from the next tick.
  auto server = StartWithRcon(port, {"--tick-ms", "3600000"});
  Client client(port);
  ASSERT_TRUE(client.Authenticate(kPassword));
  client.Send(2, Client::kExecCommand, "day.set 42");
  EXPECT_EQ(client.Receive(), (RconReply{2, Client::kResponseValue, ""}));
  EXPECT_TRUE(server->WaitForLine("\\] day 42 by ")) << server->Output();
}

TEST_F(Limits, APortInUseStopsTheStart) {
  int port = 0;
  // Kept alive to the end of the test, as it is this server that holds the port the second one
  // asks for.
  auto first = StartWithRcon(port);
  auto second =
      Start({"--rcon-port", std::to_string(port)}, {{"HOROLANE_RCON_PASSWORD", kPassword}});
  EXPECT_TRUE(second->WaitForLine("RCON cannot listen on 127\\.0\\.0\\.1 port " +
                                  std::to_string(port) + ": "))
      << second->Output();
  EXPECT_EQ(second->WaitForExit(), 1);
  // The start must stop before the plugin is loaded, not merely end with an error later on.
  EXPECT_EQ(second->Output().find("loaded plugin"), std::string::npos);
}

TEST_F(Limits, APasswordFileTurnsRconOn) {
  const auto file = ServerDir() / "rcon-password";
  // The temporary stream is destroyed at the end of this statement, so the file is written and
  // closed before the server starts. The line end is not part of the password.
  std::ofstream(file) << "from a file\n";
  chmod(file.c_str(), 0600);
  // Port 0 lets the system pick a free one; the number is then taken from the log line.
  auto server = Start({"--rcon-port", "0", "--rcon-password-file", file.string()});
  const auto listening = server->WaitForLine(R"(RCON listening on 127\.0\.0\.1:(\d+)$)");
  ASSERT_TRUE(listening) << server->Output();
  // Group 0 is the pattern's first capture, the digits of the port, not the whole match.
  Client client(std::stoi(listening->groups.at(0)));
  EXPECT_TRUE(client.Authenticate("from a file"));
}

// As an editor on Windows saves it: before, the right password was answered as wrong.
TEST_F(Limits, AUtf16PasswordFileWithItsMarkTakesThePasswordWritten) {
  const auto file = ServerDir() / "rcon-password";
  // Ten bytes: the mark FF FE, then "o", "k", CR and LF in two bytes each, low byte first. The
  // length is given because the text holds NULs, and the binary mode keeps the line end as
  // written.
  std::ofstream(file, std::ios::binary) << std::string("\xFF\xFEo\0k\0\r\0\n\0", 10);
  chmod(file.c_str(), 0600);
  auto server = Start({"--rcon-port", "0", "--rcon-password-file", file.string()});
  const auto listening = server->WaitForLine(R"(RCON listening on 127\.0\.0\.1:(\d+)$)");
  ASSERT_TRUE(listening) << server->Output();
  Client client(std::stoi(listening->groups.at(0)));
  EXPECT_TRUE(client.Authenticate("ok"));
}

TEST_F(Limits, APasswordFileOfNulBytesStopsTheStartWithTheReason) {
  const auto file = ServerDir() / "rcon-password";
  // The same two letters in two bytes each, but without the mark: the server refuses the file
  // instead of guessing the encoding.
  std::ofstream(file, std::ios::binary) << std::string("o\0k\0", 4);
  chmod(file.c_str(), 0600);
  auto server = Start({"--rcon-password-file", file.string()});
  EXPECT_TRUE(server->WaitForLine("RCON: the RCON password file .* holds NUL bytes"))
      << server->Output();
  EXPECT_EQ(server->WaitForExit(), 1);
}

// A port alone does not turn RCON on, and the missing password is no error: the server runs on and
// exits with 0 when told to quit.
TEST_F(Limits, WithoutAPasswordRconIsOff) {
  auto server = Start({"--rcon-port", "0"});
  EXPECT_TRUE(server->WaitForLine("RCON off: no password")) << server->Output();
  server->Send("quit\n");
  EXPECT_EQ(server->WaitForExit(), 0);
  EXPECT_EQ(server->Output().find("RCON listening"), std::string::npos);
}

TEST_F(Limits, AMissingPasswordFileIsABadOption) {
  // No file of this name is created here. A good password in the environment does not make up for
  // it: a file that was asked for and is missing still stops the start.
  auto server = Start({"--rcon-password-file", ServerDir().string() + "/empty"},
                      {{"HOROLANE_RCON_PASSWORD", kPassword}});
  EXPECT_NE(server->WaitForExit(), 0);
  // CLI11 names the missing file.
  EXPECT_NE(server->Errors().find("empty"), std::string::npos) << server->Errors();
}

TEST_F(Limits, AnEmptyPasswordFileStopsTheStart) {
  const auto file = ServerDir() / "empty";
  // Holds a line end and nothing else. Unlike the missing file this one passes the option check,
  // and it is refused when read, since nothing is left once the line end is dropped.
  std::ofstream(file) << "\n";
  auto server = Start({"--rcon-password-file", file.string()});
  EXPECT_TRUE(server->WaitForLine("RCON: the RCON password file .* is empty$")) << server->Output();
  EXPECT_EQ(server->WaitForExit(), 1);
}

}  // namespace
}  // namespace devserver_test
