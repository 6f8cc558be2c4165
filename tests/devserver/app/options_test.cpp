// The command line: every option explained, and a bad one refused with its reason.
#include "testing/config_file.h"
#include "tests/devserver/devserver_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace devserver_test {
namespace {

class BadOption : public DevServerTest,
                  public ::testing::WithParamInterface<std::vector<std::string>> {};

// The reason in one line, then where the options are told: the whole help would bury it.
TEST_P(BadOption, ExitsNonZeroWithItsReasonAndAPointerToTheHelp) {
  // The case's arguments are the whole command line, without a server directory or a plugin, so
  // the reason has to come from them.
  auto server = std::make_unique<ServerProcess>(GetParam(), std::map<std::string, std::string>{});
  const auto status = server->WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
  const std::string errors = server->Errors();
  const std::string pointer = "\nRun horolane-devserver --help for the options.\n";
  // The subtraction below would wrap round if the output were shorter than the pointer, so the
  // test stops here in that case.
  ASSERT_GT(errors.size(), pointer.size()) << errors;
  EXPECT_EQ(errors.substr(errors.size() - pointer.size()), pointer) << errors;
  // The pointer's leading newline is the one that ends the reason, so a reason of one line leaves
  // no newline in this part.
  const std::string reason = errors.substr(0, errors.size() - pointer.size());
  EXPECT_EQ(reason.find('\n'), std::string::npos) << errors;
  EXPECT_NE(reason.find_first_not_of(' '), std::string::npos) << errors;
  EXPECT_EQ(errors.find("Usage:"), std::string::npos) << errors;
  // The refusal has to come before the plugin is loaded, not after a start that is then undone.
  EXPECT_EQ(server->Output().find("loaded plugin"), std::string::npos);
}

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
        std::vector<std::string>{"--simulate", "-1d"}, std::vector<std::string>{"--simulate", "7x"},
        std::vector<std::string>{"--simulate", "40000d"},
        std::vector<std::string>{"--simulate", "1d", "--speed", "60"},
        std::vector<std::string>{"--run-for", "5", "--simulate", "1d"},
        std::vector<std::string>{"--quiet"}, std::vector<std::string>{"--quiet", "--run-for", "5"},
        std::vector<std::string>{"stray-argument"}));

// A near miss names the option meant on the reason's line.
TEST_F(DevServerTest, AMistypedOptionIsAnsweredWithTheOneMeant) {
  // One letter short of --check. The whole of standard error is compared, so nothing else may be
  // printed there.
  ServerProcess server({"--chek"}, {});
  ASSERT_TRUE(server.WaitForExit().has_value());
  EXPECT_EQ(server.Errors(),
            "unknown option --chek: did you mean --check?\n"
            "Run horolane-devserver --help for the options.\n");
}

// Values that would run with a wrong or empty meaning, each refused with its reason among
// the options. "{dir}" stands for the server directory.
struct Refused {
  // Becomes part of the GoogleTest name through the generator at the instantiation, so it has to
  // be unique there and made of letters, digits or underscores.
  const char* name;
  std::vector<std::string> args;
  // It is searched for in all of standard error, so literal parentheses need escaping, as in
  // SimulateUnderTheGivenTick.
  std::string message;  // a regex for the line that says why
  // The default lets cases that need no variable leave the member out.
  std::map<std::string, std::string> env = {};
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its messages, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const Refused& c, std::ostream* out) { *out << c.name; }

class RefusedOption : public DevServerTest, public ::testing::WithParamInterface<Refused> {
 protected:
  // The same file that the cases write as "{dir}/notes.txt".
  std::string NotATimeline() const { return (ServerDir() / "notes.txt").string(); }
};

TEST_P(RefusedOption, SaysWhyAndDoesNotRun) {
  // Written before the server starts, so that the cases which name it meet an existing file with
  // someone else's content. The temporary stream closes at the end of the statement, which puts
  // the text on disk.
  std::ofstream(NotATimeline()) << "dear diary\n";
  // Taken beforehand, so that a plugin library truncated by --timeline or --chart would show in
  // the comparison at the end.
  const auto plugin_size = std::filesystem::file_size(HOROLANE_PLUGIN_PATH);
  // A directory and a plugin that work come first, leaving the case's own arguments as the cause
  // of the refusal. EmptyPlugin thus gives --plugin a second time.
  std::vector<std::string> args = {"--server-dir", ServerDir().string(), "--plugin",
                                   HOROLANE_PLUGIN_PATH};
  // Copied by value because the placeholders are replaced in it, while the parameter is const.
  for (std::string arg : GetParam().args) {
    if (const auto at = arg.find("{dir}"); at != std::string::npos) {
      // 5 is the length of "{dir}". Only the first one in an argument is replaced, which is enough
      // for paths that begin with it.
      arg.replace(at, 5, ServerDir().string());
    }
    if (arg == "{plugin}") arg = HOROLANE_PLUGIN_PATH;
    args.push_back(arg);
  }
  ServerProcess server(args, GetParam().env);
  const auto status = server.WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
  // A dot does not match a newline in this regex grammar, so a message such as "--chart: .*is the
  // plugin's library" has to stand on one line.
  EXPECT_TRUE(std::regex_search(server.Errors(), std::regex(GetParam().message)))
      << server.Errors();
  EXPECT_NE(server.Errors().find("Run horolane-devserver --help for the options."),
            std::string::npos);
  EXPECT_EQ(server.Output().find("loaded plugin"), std::string::npos);
  // Neither file was touched.
  std::ifstream notes(NotATimeline());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "dear diary\n");
  std::ifstream config(testing_support::ConfigPathIn(ServerDir()));
  // The test writes no configuration itself: it counts on the server directory starting out with
  // ConfigText(false).
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(config), {}), ConfigText(false));
  EXPECT_EQ(std::filesystem::file_size(HOROLANE_PLUGIN_PATH), plugin_size);
}

// A std::string, since two string literals cannot be joined with +.
const std::string kNotFinite = "not a finite number";

INSTANTIATE_TEST_SUITE_P(
    Options, RefusedOption,
    ::testing::Values(
        Refused{"SpeedNan", {"--speed", "nan"}, "--speed: " + kNotFinite},
        Refused{"SpeedInfinity", {"--speed", "inf"}, "--speed: " + kNotFinite},
        Refused{"SpeedOverflowing", {"--speed", "1e999"}, "--speed"},
        Refused{"RunForNan", {"--run-for", "nan"}, "--run-for: " + kNotFinite},
        Refused{"RunForInfinity", {"--run-for", "-inf"}, "--run-for: " + kNotFinite},
        Refused{"DaySecondsNan", {"--day-seconds", "NaN"}, "--day-seconds: " + kNotFinite},
        Refused{
            "DaySecondsInfinity", {"--day-seconds", "infinity"}, "--day-seconds: " + kNotFinite},
        Refused{"DaySecondsUnderATick", {"--day-seconds", "1e-9"}, "--day-seconds: shorter than"},
        Refused{
            "AuthTimeoutNan", {"--rcon-auth-timeout", "nan"}, "--rcon-auth-timeout: " + kNotFinite},
        Refused{"SimulateInAnUnknownUnit",
                {"--simulate", "2fortnights"},
                "--simulate: not a duration such as .*12h30m \\(units y = 365 days, w = 7 days, "
                "d, h, m, s, largest first; a bare number is seconds\\), up to 100 years"},
        Refused{"SimulateUnderATick", {"--simulate", "0.5"}, "--simulate: .*shorter than one tick"},
        Refused{"SimulateRoundingToNothing", {"--simulate", "0.00000001"}, "shorter than one tick"},
        Refused{"SimulateUnderTheGivenTick",
                {"--tick-ms", "60000", "--simulate", "59s"},
                "shorter than one tick \\(60000 ms"},
        Refused{"EmptyPlugin", {"--plugin", ""}, "--plugin: empty"},
        Refused{"EmptyTimeline", {"--timeline", ""}, "--timeline: empty"},
        Refused{"TwoDigitYear", {"--clock", "26-12-20T10:00"}, "--clock: .*four digits"},
        Refused{"FiveDigitYear", {"--clock", "12026-12-20T10:00"}, "--clock: .*four digits"},
        Refused{"ClockOnADayPastTheMonthsEnd",
                {"--clock", "2027-02-30T10:00"},
                "--clock: 2027-02-30 does not exist: February 2027 has 28 days"},
        Refused{"ClockInTheHourSummerTimeSkips",
                {"--clock", "2027-03-28T02:30"},
                "--clock: 2027-03-28 02:30 does not exist in Europe/Paris: the clocks go from "
                "02:00 to 03:00",
                {{"TZ", "Europe/Paris"}}},
        Refused{"ZoneWithoutAZoneSimulated",
                {"--simulate", "1d"},
                "TZ \"Europe/paris\" names no time zone",
                {{"TZ", "Europe/paris"}}},
        Refused{"TimelineOverTheConfig",
                {"--timeline", "{dir}/ArkApi/Plugins/Horolane/config.json"},
                "is the plugin's configuration file"},
        Refused{"TimelineOverTheConfigByAnotherName",
                {"--timeline", "{dir}/ArkApi/Plugins/../Plugins/Horolane/config.json"},
                "is the plugin's configuration file"},
        Refused{"TimelineOverAnotherFile", {"--timeline", "{dir}/notes.txt"}, "is not a timeline"},
        Refused{"TimelineOverThePlugin", {"--timeline", "{plugin}"}, "is the plugin's library"},
        Refused{"ChartOverTheConfig",
                {"--chart", "{dir}/ArkApi/Plugins/Horolane/config.json"},
                "--chart: .*is the plugin's configuration file"},
        Refused{
            "ChartOverThePlugin", {"--chart", "{plugin}"}, "--chart: .*is the plugin's library"},
        Refused{"ChartOverAnotherFile",
                {"--chart", "{dir}/notes.txt"},
                "--chart: .*notes.txt exists and is not a chart this server drew"},
        Refused{"ChartOnADevice", {"--chart", "/dev/full"}, "/dev/full is not a regular file"},
        Refused{"ChartOnTheTimeline",
                {"--timeline", "{dir}/run.csv", "--chart", "{dir}/run.csv"},
                "--chart: .*run.csv is the timeline's file too"}),
    [](const auto& test) { return std::string(test.param.name); });

// The password is read at start, no more of it than a packet can carry: one that no client
// could send is refused there, and a file without end is not read to its end.
struct PasswordCase {
  const char* name;
  std::string file;  // the password file's content; empty: none, and `env` gives it
  // The password itself, passed in HOROLANE_RCON_PASSWORD; when empty, the variable is not set.
  std::string env;
  bool refused;
};

void PrintTo(const PasswordCase& c, std::ostream* out) { *out << c.name; }

class PasswordAtStart : public DevServerTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(PasswordAtStart, LongerThanAPacketCarriesIsRefused) {
  // Port 0 lets the system pick a free port, so that tests running side by side do not collide.
  // With --run-for 0 an accepted password leads to an exit without any quit command.
  std::vector<std::string> extra = {"--rcon-port", "0", "--run-for", "0"};
  if (!GetParam().file.empty()) {
    std::string path = GetParam().file;
    // This one value is taken as a path instead of content: a device that gives bytes without end
    // cannot be copied into a file first.
    if (path != "/dev/zero") {
      path = (ServerDir() / "password").string();
      std::ofstream(path, std::ios::binary) << GetParam().file;
      // Mode 0600, whatever the umask made of the new file.
      std::filesystem::permissions(
          path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    extra.insert(extra.end(), {"--rcon-password-file", path});
  }
  std::map<std::string, std::string> env;
  // Set just for the cases that use it, so that a file case has a single source for its password.
  if (!GetParam().env.empty()) env["HOROLANE_RCON_PASSWORD"] = GetParam().env;
  auto server = Start(extra, env);
  if (GetParam().refused) {
    EXPECT_TRUE(server->WaitForLine(
        "RCON: .* holds a password longer than the 4086 bytes an RCON packet can carry"))
        << server->Output();
    // An optional without a value is unequal to any number, so a server still running at the
    // timeout fails here too.
    EXPECT_EQ(server->WaitForExit(), 1) << server->Output();
  } else {
    EXPECT_TRUE(server->WaitForLine("RCON listening on ")) << server->Output();
    EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
  }
}

// The limit from both sides: 4086 bytes are accepted and 4087 refused. The first file is 4088
// bytes long with its "\r\n", which shows that the line end does not count towards the password.
INSTANTIATE_TEST_SUITE_P(
    Passwords, PasswordAtStart,
    ::testing::Values(PasswordCase{"FileOfTheLongestThatFits", std::string(4086, 'p') + "\r\n", "",
                                   false},
                      PasswordCase{"FileOneByteLonger", std::string(4087, 'p'), "", true},
                      PasswordCase{"FileOfFiveThousand", std::string(5000, 'p') + "\n", "", true},
                      PasswordCase{"FileWithoutEnd", "/dev/zero", "", true},
                      PasswordCase{"EnvironmentOneByteLonger", "", std::string(4087, 'p'), true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(DevServerTest, ATimelineOfAnEarlierRunIsWrittenAnew) {
  const std::string timeline = (ServerDir() / "week.csv").string();
  // The second pass finds the first one's file in place. Unlike notes.txt in RefusedOption, a
  // timeline that the server wrote itself is no reason to refuse the path.
  for (int run = 0; run < 2; ++run) {
    auto server = Start({"--clock", "2026-12-20T12:00", "--simulate", "1h", "--timeline", timeline},
                        {{"TZ", "UTC0"}});
    EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
  }
  std::ifstream in(timeline);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "local_time,writer,day_number");
}

TEST_F(DevServerTest, AZoneThatNamesNoZoneIsWarnedAboutInALiveRun) {
  // The same zone name is an error under --simulate, as ZoneWithoutAZoneSimulated has it; a live
  // run warns, goes on and ends with 0.
  auto server = Start({"--run-for", "0"}, {{"TZ", "Europe/paris"}});
  EXPECT_TRUE(server->WaitForLine(R"(\[warning\] TZ "Europe/paris" names no time zone)"))
      << server->Output();
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
}

TEST(Help, ExplainsEveryOptionWithAnExample) {
  ServerProcess server({"--help"}, {});
  ASSERT_EQ(server.WaitForExit(), 0);
  const std::string help = server.Output();
  for (const char* option :
       {"--server-dir", "--plugin", "--tick-ms", "--day-seconds", "--start-day", "--run-for",
        "--clock", "--speed", "--rcon-bind", "--rcon-port", "--rcon-password-file",
        "--rcon-max-clients", "--rcon-max-per-address", "--rcon-auth-timeout",
        "--rcon-idle-give-way", "--simulate", "--timeline", "--chart", "--quiet"}) {
    // The spaces on both sides tie the match to an indented entry with the whole option name, so a
    // mention within a sentence or a longer name does not count.
    EXPECT_NE(help.find(std::string("  ") + option + " "), std::string::npos) << option;
    // The example has to begin with the option itself, so it can be copied as it stands.
    EXPECT_NE(help.find(std::string("(e.g. ") + option + " "), std::string::npos) << option;
  }
  EXPECT_NE(help.find("HOROLANE_RCON_PASSWORD"), std::string::npos);
  // The console's rcon commands and the ban rule, one line each.
  EXPECT_FALSE(LinesMatching(help,
                             R"(^Console: rcon lists .*, rcon kick ID\|ADDRESS:PORT\|ADDRESS )"
                             R"(closes sessions, rcon unban ADDRESS lifts a ban\.$)")
                   .empty())
      << help;
  // The adjacent literals join into one pattern anchored at both ends, so the rule has to stand
  // complete on a single line of the help.
  EXPECT_FALSE(LinesMatching(help, R"(^Bans: 5 wrong passwords or connections that gave way )"
                                   R"(before authenticating, .* within 10 min, turn it away for 1 )"
                                   R"(min, doubled at each repeat up to 15 min\.$)")
                   .empty())
      << help;
}

}  // namespace
}  // namespace devserver_test
