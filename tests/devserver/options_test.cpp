// The command line: every option explained, and a bad one refused with the usage.
#include "tests/devserver/devserver_fixture.h"

namespace devserver_test {
namespace {

// Each parameter is one complete argument list, so a case can be a lone option, an option with its
// value, or two options that are refused together. A new refusal needs only another vector in the
// list below.
class BadOption : public DevServerTest,
                  public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(BadOption, ExitsNonZeroWithAMessageAndTheUsage) {
  // The arguments go to the program exactly as listed, with an empty environment map, so the test
  // adds no server directory, plugin or password of its own.
  auto server = std::make_unique<ServerProcess>(GetParam(), std::map<std::string, std::string>{});
  const auto status = server->WaitForExit();
  // This must stay an ASSERT: the status is optional, and the next line dereferences it.
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
  EXPECT_NE(server->Errors().find("Usage: horolane-devserver [OPTIONS]"), std::string::npos)
      << server->Errors();
  // The message comes first, before the usage.
  EXPECT_NE(server->Errors().find_first_not_of(" \n"), server->Errors().find("Usage:"))
      << server->Errors();
  // A refusal has to come before the plugin is loaded, so a bad command line leaves no trace of
  // that step in the output.
  EXPECT_EQ(server->Output().find("loaded plugin"), std::string::npos);
}

// Several values sit just past a limit: 2147483648 is one more than a signed 32-bit integer holds,
// and 65536 one more than the highest port. 2026-02-30 has the right form but is no real day, and
// the trailing Z makes an otherwise well-formed time unacceptable. The cases with two options test
// the combination.
INSTANTIATE_TEST_SUITE_P(
    Options, BadOption,
    ::testing::Values(
        std::vector<std::string>{"--no-such-option"}, std::vector<std::string>{"--tick-ms", "soon"},
        std::vector<std::string>{"--tick-ms", "0"}, std::vector<std::string>{"--day-seconds", "-1"},
        std::vector<std::string>{"--speed", "0"}, std::vector<std::string>{"--clock", "tomorrow"},
        std::vector<std::string>{"--clock", "2026-02-30T12:00:00"},
        std::vector<std::string>{"--clock", "2026-12-20T23:59:30Z"},
        std::vector<std::string>{"--start-day", "2147483648"},
        std::vector<std::string>{"--run-for", "-2"},
        std::vector<std::string>{"--rcon-port", "65536"},
        std::vector<std::string>{"--rcon-bind", "localhost"},
        std::vector<std::string>{"--rcon-max-clients", "0"},
        std::vector<std::string>{"--rcon-max-per-address", "0"},
        std::vector<std::string>{"--rcon-auth-timeout", "0"},
        std::vector<std::string>{"--rcon-auth-timeout", "soon"},
        std::vector<std::string>{"--server-dir", "/no/such/dir"},
        std::vector<std::string>{"--simulate", "soon"}, std::vector<std::string>{"--simulate", "0"},
        std::vector<std::string>{"--simulate", "-1d"}, std::vector<std::string>{"--simulate", "7w"},
        std::vector<std::string>{"--simulate", "40000d"},
        std::vector<std::string>{"--simulate", "1d", "--speed", "60"},
        std::vector<std::string>{"--run-for", "5", "--simulate", "1d"},
        std::vector<std::string>{"stray-argument"}));

TEST(Help, ExplainsEveryOptionWithAnExample) {
  ServerProcess server({"--help"}, {});
  // An empty optional does not equal 0, so a missing exit status fails here just as a wrong one
  // does. The output is read only after the exit, when the help has been written in full.
  ASSERT_EQ(server.WaitForExit(), 0);
  const std::string help = server.Output();
  // The list is kept by hand: a new option is checked only once its name is added here.
  for (const char* option :
       {"--server-dir", "--plugin", "--tick-ms", "--day-seconds", "--start-day", "--run-for",
        "--clock", "--speed", "--rcon-bind", "--rcon-port", "--rcon-password-file",
        "--rcon-max-clients", "--rcon-max-per-address", "--rcon-auth-timeout",
        "--rcon-idle-give-way", "--simulate", "--timeline"}) {
    // The spaces on both sides matter: the two in front match the option's own indented entry, and
    // the one behind stops a longer name with the same beginning from passing for it.
    EXPECT_NE(help.find(std::string("  ") + option + " "), std::string::npos) << option;
    EXPECT_NE(help.find(std::string("(e.g. ") + option + " "), std::string::npos) << option;
  }
  // This is an environment variable, not an option, so the loop above does not cover it.
  EXPECT_NE(help.find("HOROLANE_RCON_PASSWORD"), std::string::npos);
  // The console's rcon commands and the ban rule, one line each.
  EXPECT_FALSE(LinesMatching(help,
                             R"(^Console: rcon lists .*, rcon kick ID\|ADDRESS:PORT\|ADDRESS )"
                             R"(closes sessions, rcon unban ADDRESS lifts a ban\.$)")
                   .empty())
      << help;
  // The figures are spelled out in the pattern, so a change to the ban rule or its wording must be
  // made here too. The anchors require the whole rule to fit on one line.
  EXPECT_FALSE(LinesMatching(help, R"(^Bans: 5 wrong passwords or connections that gave way )"
                                   R"(before authenticating, .* within 10 min, turn it away for 1 )"
                                   R"(min, doubled at each repeat up to 15 min\.$)")
                   .empty())
      << help;
}

}  // namespace
}  // namespace devserver_test
