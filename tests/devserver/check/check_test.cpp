// --check on a table of configurations, end to end: what the plugin reads and will do, or why
// it would not load, and the exit status that says which.
#include "testing/config_file.h"
#include "tests/devserver/devserver_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace devserver_test {
namespace {

// Runs the dev server with --check and compares its exit status and printed report with what each
// case expects. The table-driven test first puts config.json, or something else at its path, in
// place, then starts the server under a fixed clock and zone, waits for it to exit and looks for
// the expected lines in order. A second fixture reuses that placing step to check the reason given
// when the file cannot be opened. The last tests leave the config alone and vary the day length or
// the library passed with --plugin. Whatever the server is to find must be on disk before Start.
enum class Place { kFile, kNoFile, kNoFolder, kDirectory, kFifo };

// One row of the table. The lines are a selection: the report may hold others before, between and
// after them, so a row lists just what it is about.
struct CheckCase {
  // Becomes the test's name suffix, so it must be unique in the table and made of letters, digits
  // or underscores.
  const char* name;
  Place place;
  std::string config;  // for kFile
  int status;
  std::vector<std::string> lines;  // each a whole line of the report, in this order
};

class Check : public DevServerTest, public ::testing::WithParamInterface<CheckCase> {
 protected:
  // Puts the config path into the state the case asks for. Inside the class this name hides the
  // enum, yet Place::kFile still resolves, because a name before :: is looked up among types and
  // namespaces only. The return type must stay void, since ASSERT_EQ returns from the function
  // without a value.
  void Place(const CheckCase& c) {
    const auto path = testing_support::ConfigPathIn(ServerDir());
    switch (c.place) {
      case Place::kFile:
        WriteConfig(c.config);
        break;
      case Place::kNoFile:
        RemoveConfig();
        break;
      case Place::kNoFolder:
        // Takes the plugin's own folder and the config in it along, so the path lacks its parents
        // as well as the file.
        std::filesystem::remove_all(ServerDir() / "ArkApi" / "Plugins");
        break;
      case Place::kDirectory:
        // The name must be free first: create_directory reports an error when a plain file already
        // has it.
        RemoveConfig();
        std::filesystem::create_directory(path);
        break;
      case Place::kFifo:
        RemoveConfig();
        // mkfifo fails on an existing path, hence the removal before it. Opening a FIFO for
        // reading normally blocks until a writer comes, and none comes here, so a check that
        // simply opened it would hang instead of reporting.
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        break;
    }
  }
};

TEST_P(Check, ReportsWhatThePluginReadsAndDoes) {
  Place(GetParam());
  // The report quotes dates, weekdays and an offset, so clock and zone are pinned. With a tick of
  // 1000 ms the first write falls at 12:00:01, the time the rows expect.
  auto server =
      Start({"--clock", "2026-12-20T12:00:00", "--tick-ms", "1000", "--check"}, {{"TZ", "UTC0"}});
  // EXPECT rather than ASSERT: after a wrong status the report is still compared, which shows more
  // of what went wrong.
  EXPECT_EQ(server->WaitForExit(30s), GetParam().status) << server->Output();
  const std::string output = server->Output();
  std::istringstream in(output);
  std::vector<std::string> report;
  // getline drops the newline, so the entries compare equal to whole expected lines.
  for (std::string line; std::getline(in, line);) report.push_back(line);
  // Must stop the test here, since front() on an empty vector is undefined.
  ASSERT_FALSE(report.empty());
  // The path heads the report in each case, even when nothing exists there.
  EXPECT_EQ(report.front(), "config.json: " + testing_support::ConfigPathIn(ServerDir()).string());
  // Where the next search begins; it only moves forward, and that is what enforces the order.
  auto from = report.begin();
  for (const std::string& expected : GetParam().lines) {
    const auto found = std::find(from, report.end(), expected);
    EXPECT_NE(found, report.end()) << "missing, or out of order: " << expected << "\n" << output;
    // Stepping past the match keeps one report line from serving two expected ones. After a miss
    // the position stays, so the remaining lines are still looked for.
    if (found != report.end()) from = found + 1;
  }
  // The report alone: no log lines of the host's.
  EXPECT_TRUE(LinesMatching(output, R"(\[ArkApi\])").empty()) << output;
}

using testing_support::QuietConfig;

// Worked numbers. 3000000000 less 2^32 is -1294967296, while -7.9 loses its fraction and gives -7.
// Two days hold 576 five-minute writes, and 1151 changes is twice that less one. In the syntax
// error the second comma is column 19: two spaces, twelve characters of quoted key, colon, space,
// 3, comma, comma. The report indents the quoted line by four more, and the caret line moves with
// it.
INSTANTIATE_TEST_SUITE_P(
    Configs, Check,
    ::testing::Values(
        CheckCase{
            "Fine",
            Place::kFile,
            QuietConfig(R"("FollowWeekCycle": true, "Comment": "weekdays",
                                 "FolowMonthDayNumber": true)"),
            0,
            {"settings, as the plugin reads them:", "  ForceDay              false",
             "  DayToForce            1", "  FollowWeekCycle       true",
             "  FollowMonthDayNumber  (absent) read as false",
             "warnings:", "  \"Comment\" is no setting: the plugin ignores it",
             "  \"FolowMonthDayNumber\" is no setting but a letter or two from "
             "FollowMonthDayNumber (a typing slip?): the plugin ignores it, so "
             "FollowMonthDayNumber is false and forcemonthday stays off",
             "the plugin loads; from 2026-12-20 12:00:00 Sunday +00:00, with a tick every 1 s "
             "and the game's day every 2 min:",
             "  forceweekday   writes 7 from 2026-12-20 12:00:01 Sunday; 1 from 2026-12-21 "
             "00:00:01 Monday; 2 from 2026-12-22 00:00:01 Tuesday, every 1 min",
             "first tick writes: forceweekday 7; 7 stands", "conflicts over the next 2 d: none"}},
        CheckCase{
            "Narrowed",
            Place::kFile,
            QuietConfig(R"("ForceDay": true, "DayToForce": 3000000000, "DayToReset": -7.9,
                                 "DayToSetWhenReset": 3e9)"),
            0,
            {"  DayToForce            3000000000 is read as -1294967296",
             "  DayToReset            -7.9 is read as -7",
             "  DayToSetWhenReset     3e9 is read as -2147483648",
             "  forceday       writes -1294967296 from 2026-12-20 12:00:01 Sunday, every 5 min"}},
        CheckCase{"Conflicts",
                  Place::kFile,
                  R"({"ForceDay": true, "DayToForce": 40, "FollowWeekCycle": true,
                      "ResetWhenReachDay": true, "DayToReset": 31, "DayToSetWhenReset": 1,
                      "FollowMonthDayNumber": true})",
                  0,
                  {"conflicts over the next 2 d:",
                   "  forceday's 40 never stands: forcemonthday writes 20 after it in the same "
                   "tick, at each of its 576 writes",
                   "  forcemonthday and forceweekday overwrite each other: the day number players "
                   "see alternates between 20 and 7, 1151 changes over the next 2 d"}},
        CheckCase{
            "NoFile", Place::kNoFile, "", 1, {"the plugin would not load: Can't open config.json"}},
        CheckCase{"NoFolder",
                  Place::kNoFolder,
                  "",
                  1,
                  {"the plugin would not load: Can't open config.json"}},
        CheckCase{"ADirectory",
                  Place::kDirectory,
                  "",
                  1,
                  {"the plugin would not load: Can't open config.json"}},
        CheckCase{"AFifo",
                  Place::kFifo,
                  "",
                  1,
                  {"the plugin would not load: its Load would wait on the file"}},
        CheckCase{"SyntaxError",
                  Place::kFile,
                  "{\n  \"ForceDay\": true,\n  \"DayToForce\": 3,,\n}\n",
                  1,
                  {"the plugin would not load: [json.exception.parse_error.101] parse error at "
                   "line 3, column 19: syntax error while parsing object key - unexpected ','; "
                   "expected string literal",
                   "  syntax error at line 3, column 19:", "      \"DayToForce\": 3,,",
                   "                      ^"}},
        CheckCase{"KeyInOtherCase",
                  Place::kFile,
                  R"({"forceday": false, "DayToForce": 1, "FollowWeekCycle": false,
                      "ResetWhenReachDay": false, "DayToReset": 365, "DayToSetWhenReset": 1})",
                  1,
                  {"the plugin would not load: [json.exception.type_error.302] type must be "
                   "boolean, but is null",
                   "  ForceDay: missing; the file has \"forceday\", which differs only in letter "
                   "case: keys are matched exactly"}},
        CheckCase{"SwitchOfTheWrongKind",
                  Place::kFile,
                  QuietConfig(R"("FollowWeekCycle": 1)"),
                  1,
                  {"the plugin would not load: [json.exception.type_error.302] type must be "
                   "boolean, but is number",
                   "  FollowWeekCycle: 1 is a number, at line 2, column 73, and a switch takes "
                   "only true or false"}},
        CheckCase{"NumberOfTheWrongKind",
                  Place::kFile,
                  QuietConfig(R"("DayToReset": "365")"),
                  1,
                  {"the plugin would not load: [json.exception.type_error.302] type must be "
                   "number, but is string",
                   "  DayToReset: \"365\" is a string, at line 2, column 68, and a day number "
                   "takes a JSON number"}},
        CheckCase{"OptionalSwitchOfTheWrongKind",
                  Place::kFile,
                  QuietConfig(R"("FollowMonthDayNumber": null)"),
                  1,
                  {"the plugin would not load: [json.exception.type_error.302] type must be "
                   "boolean, but is null",
                   "  FollowMonthDayNumber: null, at line 2, column 78, and a switch takes only "
                   "true or false"}},
        CheckCase{"NotAnObject",
                  Place::kFile,
                  "[]",
                  1,
                  {"the plugin would not load: [json.exception.type_error.305] cannot use "
                   "operator[] with a string argument with array",
                   "  the file holds a JSON array, and the settings must be members of one "
                   "object"}},
        CheckCase{
            "NumberOverflow",
            Place::kFile,
            QuietConfig(R"("DayToForce": 1e400)"),
            1,
            {"the plugin would not load: [json.exception.out_of_range.406] number "
             "overflow parsing '1e400'",
             "  a number beyond what the plugin's JSON library holds at line 2, column 68:"}}),
    [](const auto& test) { return test.param.name; });

// The server names the cause the plugin's own message leaves out.
struct OpenCase {
  const char* name;
  Place place;
  // Holds the line from its two leading spaces on, since the test puts ^ directly before it.
  std::string reason;  // after the path
};

// Inherits Place but runs under TEST_F, where GetParam has no value; cases are therefore passed to
// Place as arguments.
class CheckOpen : public Check {};

// The expected texts contain this run's server directory, so they are built in the body instead of
// a static table.
TEST_F(CheckOpen, NamesWhyTheFileCannotBeOpened) {
  const std::string path = testing_support::ConfigPathIn(ServerDir()).string();
  // With Plugins removed, ArkApi is the deepest folder left. The report names that folder and the
  // first part missing from it: ArkApi has no Plugins, or, with just the file gone, Horolane has
  // no config.json.
  const std::string plugins = (ServerDir() / "ArkApi").string();
  for (const OpenCase& c :
       {OpenCase{"NoFile", Place::kNoFile,
                 "  there is no " + path + ": " +
                     (ServerDir() / "ArkApi" / "Plugins" / "Horolane").string() +
                     " has no config.json"},
        OpenCase{"NoFolder", Place::kNoFolder,
                 "  there is no " + path + ": " + plugins + " has no Plugins"},
        OpenCase{"ADirectory", Place::kDirectory, "  " + path + " is a directory"},
        OpenCase{"AFifo", Place::kFifo,
                 "  " + path +
                     " is not a regular file (a FIFO, a socket or a device): the plugin's load "
                     "waits on it, and may never return"}}) {
    SCOPED_TRACE(c.name);
    // Every round ends by removing ArkApi, so the folders must be rebuilt before Place can make a
    // directory or FIFO in them.
    std::filesystem::create_directories(testing_support::ConfigPathIn(ServerDir()).parent_path());
    // Place reads only the place and, for kFile, the config; the status and the empty list just
    // fill the row.
    Place({c.name, c.place, "", 1, {}});
    auto server = Start({"--check"});
    EXPECT_EQ(server->WaitForExit(30s), 1) << server->Output();
    EXPECT_EQ(LinesMatching(server->Output(), "^" + EndsWith(c.reason)).size(), 1u)
        << server->Output();
    // Clears whatever the case left at the path, so that the directory of one round is not in the
    // way of the FIFO of the next.
    std::filesystem::remove_all(ServerDir() / "ArkApi");
  }
}

// Before: "and the game's day every never".
TEST_F(DevServerTest, CheckSaysInWordsThatTheGamesDayDoesNotMoveWithDaySecondsZero) {
  auto server = Start(
      {"--clock", "2026-12-20T12:00:00", "--tick-ms", "1000", "--check", "--day-seconds", "0"},
      {{"TZ", "UTC0"}});
  // A day counter that stands still is a valid setting, so the status stays 0.
  EXPECT_EQ(server->WaitForExit(30s), 0) << server->Output();
  EXPECT_FALSE(LinesMatching(server->Output(),
                             EndsWith("with a tick every 1 s and the game's own day counter not "
                                      "moving (--day-seconds 0):"))
                   .empty())
      << server->Output();
}

TEST_F(DevServerTest, CheckNamesAPluginLibraryThatCannotBeLoaded) {
  // Nothing creates none.so, so the path is sure to be missing.
  auto server = Start({"--check", "--plugin", (ServerDir() / "none.so").string()});
  EXPECT_EQ(server->WaitForExit(30s), 1) << server->Output();
  // The pattern ends at the colon and leaves the cause after it open.
  EXPECT_EQ(
      LinesMatching(server->Output(), "^the plugin library .*none\\.so cannot be loaded: ").size(),
      1u)
      << server->Output();
}

// Such a library passed as "the plugin loads" with settings it never learned (status 0 even
// with --strict), or crashed the check when cut short.
TEST_F(DevServerTest, CheckFailsALibraryThatIsNotThePluginOrNotWhole) {
  std::ifstream in(HOROLANE_PLUGIN_PATH, std::ios::binary);
  // istreambuf_iterator copies raw bytes; istream_iterator would skip whitespace and change the
  // library.
  const std::string plugin{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::filesystem::path cut = ServerDir() / "cut.so";
  // The temporary stream is closed at the end of this statement, so the half file is complete on
  // disk before the server opens it. The half that stays is the front one, with the file header.
  std::ofstream(cut, std::ios::binary) << plugin.substr(0, plugin.size() / 2);
  struct LibraryCase {
    std::string library;
    // A piece of a regular expression, which is why the parentheses in the /dev/zero row are
    // escaped. The row for the cut file stops before the size, which depends on the build.
    std::string reason;
  };
  for (const LibraryCase& c :
       {LibraryCase{HOROLANE_NOT_THE_PLUGIN_PATH,
                    "not the Horolane plugin: it registered none of its commands"},
        LibraryCase{cut.string(), "not whole: the file ends at "},
        LibraryCase{"/dev/zero", "not a regular file \\(a FIFO, a socket or a device\\)$"}}) {
    SCOPED_TRACE(c.library);
    auto server = Start({"--check", "--strict", "--plugin", c.library});
    EXPECT_EQ(server->WaitForExit(30s), 1) << server->Output();
    const std::string output = server->Output();
    EXPECT_EQ(
        LinesMatching(output, "^the plugin library " + c.library + " cannot be loaded: " + c.reason)
            .size(),
        1u)
        << output;
    // A library that is turned down must end the report: no settings and no verdict that it loads.
    EXPECT_EQ(LinesMatching(output, "settings|the plugin loads").size(), 0u) << output;
  }
}

}  // namespace
}  // namespace devserver_test
