// The addresses that have logged in, kept between runs.
#include "devserver/rcon/trusted_file.h"

#include <gtest/gtest.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/ostream_sink.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace devserver {
namespace {

// Gives each test a new directory of its own and a logger whose output lands in said_, where a
// test can search for warnings.
class RconTrustedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "horolane-trusted-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, so pattern must be writable, and only after the call
    // does it hold the real path.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::filesystem::path root_;
  std::ostringstream said_;
  // The sink keeps a reference to said_, so said_ has to be declared first and outlive the logger.
  spdlog::logger log_{"test", std::make_shared<spdlog::sinks::ostream_sink_st>(said_)};
};

TEST_F(RconTrustedFileTest, TheMostRecentAddressesComeBackInTheirOrderInAPrivateFile) {
  rcon::TrustedFile file(root_ / "state", 3, log_);
  EXPECT_TRUE(file.Load().empty());
  file.Save({"127.0.0.1", "127.0.0.2", "2001:db8:1:2::/64", "192.0.2.7"});
  const std::vector<std::string> expected = {"127.0.0.2", "2001:db8:1:2::/64", "192.0.2.7"};
  // A second object does the loading, so the list must come from the disk.
  EXPECT_EQ(rcon::TrustedFile(root_ / "state", 3, log_).Load(), expected);
  struct stat status {};
  ASSERT_EQ(stat((root_ / "state").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(file.Path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  // Nothing of the temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ / "state"), {}), 1);
}

TEST_F(RconTrustedFileTest, LinesThatAreNotAddressesAreLeftOutAndALongFileReadOnlyToItsBound) {
  rcon::TrustedFile file(root_, 2, log_);
  {
    // The inner scope closes the stream, which flushes every line before Load reads the file.
    std::ofstream out(file.Path());
    out << "# heading\n127.0.0.1\r\nnot an address\n127.0.0.300\n::1\n2001:db8::7/64\n10.0.0.1\n";
    for (int i = 0; i < 100000; ++i) out << "10.0.0.2\n";
  }
  const std::vector<std::string> expected = {"10.0.0.1", "10.0.0.2"};
  EXPECT_EQ(file.Load(), expected);
  EXPECT_NE(said_.str().find("4 lines of"), std::string::npos) << said_.str();
}

TEST_F(RconTrustedFileTest, AFolderThatCannotBeMadeIsWarnedOfOnceAndNothingElseFails) {
  // A regular file stands where the folder should go, so creating the folder fails whatever the
  // user's permissions.
  std::ofstream(root_ / "a file") << "";
  rcon::TrustedFile file(root_ / "a file", 4, log_);
  file.Save({"127.0.0.1"});
  file.Save({"127.0.0.1", "127.0.0.2"});
  // The first and last match coincide when there is one warning, but also when there is none,
  // which the next check rules out.
  EXPECT_EQ(said_.str().find("cannot keep"), said_.str().rfind("cannot keep")) << said_.str();
  EXPECT_NE(said_.str().find("cannot keep"), std::string::npos) << said_.str();
}

TEST(RconStateDir, TheServersOwnStateFolderOutsideAnyServerFolder) {
  const char* saved_state = std::getenv("XDG_STATE_HOME");
  // Copied because setenv may invalidate the pointer from getenv; the pointer itself then only
  // tells unset from empty.
  const std::string state = saved_state != nullptr ? saved_state : "";
  const char* saved_home = std::getenv("HOME");
  const std::string home = saved_home != nullptr ? saved_home : "";
  setenv("XDG_STATE_HOME", "/x/state", 1);
  EXPECT_EQ(rcon::DefaultRconStateDir(), "/x/state/horolane-devserver");
  unsetenv("XDG_STATE_HOME");
  setenv("HOME", "/home/admin", 1);
  EXPECT_EQ(rcon::DefaultRconStateDir(), "/home/admin/.local/state/horolane-devserver");
  if (saved_state != nullptr) setenv("XDG_STATE_HOME", state.c_str(), 1);
  if (saved_home != nullptr) setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace devserver
