// The program's own failures, apart from --check's verdict on a configuration: each ends the
// program with one line on standard error and the status --help documents, whatever it had
// printed before kept; none ends in an abort.
#include "tests/devserver/devserver_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace devserver_test {
namespace {

constexpr int kRunFailed = 1;
constexpr int kBadOption = 2;
constexpr int kCannotWork = 3;

// A TMPDIR that --check cannot make its scratch folder in. "{dir}" stands for a folder of the
// test's own.
struct TmpdirCase {
  const char* name;
  std::string tmpdir;
  std::string reason;  // the system's words, at the line's end
};

void PrintTo(const TmpdirCase& c, std::ostream* out) { *out << c.name; }

class BadTmpdir : public DevServerTest, public ::testing::WithParamInterface<TmpdirCase> {};

TEST_P(BadTmpdir, CheckSaysSoInOneLineAfterWhatItHadFound) {
  std::ofstream(ServerDir() / "a-file") << "not a folder\n";
  std::string tmpdir = GetParam().tmpdir;
  if (const auto at = tmpdir.find("{dir}"); at != std::string::npos) {
    tmpdir.replace(at, 5, ServerDir().string());
  }
  // Every switch off: the check loads the plugin again from a copy with them on.
  auto server = Start({"--check"}, {{"TZ", "UTC0"}, {"TMPDIR", tmpdir}});
  const auto status = server->WaitForExit(30s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, kCannotWork) << server->Output() << server->Errors();
  const std::string errors = server->Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
  EXPECT_TRUE(errors.starts_with("horolane-devserver: --check could not finish: ")) << errors;
  EXPECT_NE(errors.find(tmpdir), std::string::npos) << errors;
  EXPECT_TRUE(errors.ends_with(GetParam().reason + "\n")) << errors;
  EXPECT_TRUE(server->Output().starts_with("config.json: ")) << server->Output();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, BadTmpdir,
    ::testing::Values(TmpdirCase{"Missing", "{dir}/no-such-folder", "No such file or directory"},
                      TmpdirCase{"ARegularFile", "{dir}/a-file", "Not a directory"},
                      TmpdirCase{"BelowARegularFile", "{dir}/a-file/below", "Not a directory"},
                      // sysfs takes no new folder from anyone, root included (tests may run as
                      // root, to whom a folder's mode is no bar).
                      TmpdirCase{"Unwritable", "/sys",
                                 geteuid() == 0 ? "Operation not permitted" : "Permission denied"}),
    [](const auto& test) { return std::string(test.param.name); });

// One row per kind of failure, each status as documented.
struct StatusCase {
  const char* name;
  std::vector<std::string> args;
  std::string output_file;  // standard output, when not the pipe
  int status;
  std::string line;         // the whole of standard error
  std::string logged = {};  // a line the log ends with instead, when the run's log was up
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }

class FailureStatus : public DevServerTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(FailureStatus, IsOneLineAndTheDocumentedStatus) {
  ServerProcess server(GetParam().args, {{"TZ", "UTC0"}}, {}, {{}, "", GetParam().output_file, ""});
  const auto status = server.WaitForExit(30s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, GetParam().status) << server.Output();
  EXPECT_EQ(server.Errors(), GetParam().line);
  if (!GetParam().logged.empty()) {
    EXPECT_EQ(LinesMatching(server.Output(), EndsWith(GetParam().logged)).size(), 1u)
        << server.Output();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailureStatus,
    ::testing::Values(
        StatusCase{"BadOption",
                   {"--tick-ms", "0"},
                   "",
                   kBadOption,
                   "--tick-ms: Value 0 not in range 1 to 3600000\n"
                   "Run horolane-devserver --help for the options.\n"},
        StatusCase{"HelpOnAFullDisk",
                   {"--help"},
                   "/dev/full",
                   kCannotWork,
                   "horolane-devserver: cannot write standard output: No space left on device\n"},
        StatusCase{"VersionOnAFullDisk",
                   {"--version"},
                   "/dev/full",
                   kCannotWork,
                   "horolane-devserver: cannot write standard output: No space left on device\n"},
        StatusCase{"ASimulationWithoutItsPlugin",
                   {"--plugin", "/no/such/libHorolane.so", "--simulate", "1h"},
                   "",
                   kRunFailed,
                   "",
                   "[error] simulation not run: the plugin did not load"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace devserver_test
