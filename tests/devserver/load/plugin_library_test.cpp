// The library behind --plugin: the server runs its own copy of it, and tells a library that is
// not the plugin from the plugin.
#include "tests/devserver/devserver_fixture.h"

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace devserver_test {
namespace {

std::string BytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// As cp does to a file that exists: the same file, truncated and written anew, so that a
// process mapping it sees its pages change.
void RewriteInPlace(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

TEST_F(DevServerTest, ANewBuildCopiedOverTheLoadedLibraryNeitherCrashesNorStaysUnread) {
  WriteConfig(ConfigText(true));  // the weekday policy runs the plugin's code at every tick
  const std::filesystem::path library = ServerDir() / "libHorolane.so";
  const std::string plugin = BytesOf(HOROLANE_PLUGIN_PATH);
  RewriteInPlace(library, plugin);
  auto server = Start({"--plugin", library.string()});
  ASSERT_TRUE(server->WaitForLine("loaded plugin")) << server->Output();

  // Something else over the file while it is loaded: the loaded plugin runs on unharmed...
  RewriteInPlace(library, BytesOf(HOROLANE_NOT_THE_PLUGIN_PATH));
  server->Send("day.set 5\n");
  ASSERT_TRUE(server->WaitForLine("\\] day 5 by ")) << server->Output();
  // ...and reload reads the file as it is now.
  server->Send("reload\n");
  EXPECT_TRUE(
      server->WaitForLine(EndsWith("not the Horolane plugin: it registered none of its commands")))
      << server->Output();
  server->Send("status\n");
  EXPECT_TRUE(server->WaitForLine(EndsWith("plugin: not loaded"))) << server->Output();

  RewriteInPlace(library, plugin);
  server->Send("reload\nday.set 6\n");
  EXPECT_TRUE(server->WaitForLine("loaded plugin " + library.string())) << server->Output();
  EXPECT_TRUE(server->WaitForLine("\\] day 6 by ")) << server->Output();
  server->Send("quit\n");
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
}

TEST_F(DevServerTest, ALibraryThatIsNotThePluginIsReportedAndUnloaded) {
  auto server = Start({"--plugin", HOROLANE_NOT_THE_PLUGIN_PATH});
  EXPECT_TRUE(server->WaitForLine(EndsWith(std::string(HOROLANE_NOT_THE_PLUGIN_PATH) +
                                           " not the Horolane plugin: it registered none of its "
                                           "commands")))
      << server->Output();
  server->Send("status\n");
  EXPECT_TRUE(server->WaitForLine(EndsWith("plugin: not loaded"))) << server->Output();
  server->Send("quit\n");
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
}

TEST_F(DevServerTest, ASimulationWithALibraryThatIsNotThePluginFails) {
  auto server = Start({"--plugin", HOROLANE_NOT_THE_PLUGIN_PATH, "--simulate", "1h"});
  EXPECT_TRUE(server->WaitForLine("not the Horolane plugin: it registered none of its commands"))
      << server->Output();
  EXPECT_TRUE(server->WaitForLine(EndsWith("simulation not run: the plugin did not load")));
  EXPECT_EQ(server->WaitForExit(), 1) << server->Output();
}

// The library cut short, as by a copy that stopped: its pages past the end would fault once
// mapped (SIGBUS, status 135 and no line). Refused with one line, and the server runs on.
class CutLibrary : public DevServerTest, public ::testing::WithParamInterface<int> {};

TEST_P(CutLibrary, IsRefusedWithOneLineAtStartAndTheServerRunsOn) {
  const std::filesystem::path library = ServerDir() / "cut.so";
  const std::string plugin = BytesOf(HOROLANE_PLUGIN_PATH);
  RewriteInPlace(library, plugin.substr(0, plugin.size() * GetParam() / 100));
  auto server = Start({"--plugin", library.string(), "--no-console", "--run-for", "1"});
  EXPECT_TRUE(server->WaitForLine("failed to load plugin " + library.string() +
                                  ": not whole: the file ends at "))
      << server->Output();
  EXPECT_TRUE(server->WaitForLine(EndsWith("stopped"), 10s)) << server->Output();
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
}

INSTANTIATE_TEST_SUITE_P(Percent, CutLibrary, ::testing::Values(25, 50, 75, 90, 99));

TEST_F(DevServerTest, AReloadOfACutLibraryIsRefusedAndThePluginLoadedRunsOn) {
  WriteConfig(ConfigText(false));
  const std::filesystem::path library = ServerDir() / "libHorolane.so";
  const std::string plugin = BytesOf(HOROLANE_PLUGIN_PATH);
  RewriteInPlace(library, plugin);
  auto server = Start({"--plugin", library.string()});
  ASSERT_TRUE(server->WaitForLine("loaded plugin")) << server->Output();
  RewriteInPlace(library, plugin.substr(0, plugin.size() / 2));
  server->Send("reload\n");
  EXPECT_TRUE(server->WaitForLine("not reloaded: plugin " + library.string() +
                                  ": not whole: .*; the plugin loaded before runs on$"))
      << server->Output();
  server->Send("day.set 7\nstatus\n");
  EXPECT_TRUE(server->WaitForLine("\\] day 7 by console")) << server->Output();
  EXPECT_TRUE(server->WaitForLine("plugin: loaded from " + library.string())) << server->Output();
  server->Send("quit\n");
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
}

// A device would be copied without end and a FIFO would hold the start in its open, deaf to
// --run-for and signals; --version would wait on the FIFO too.
TEST_F(DevServerTest, ALibraryPathThatIsNoRegularFileIsRefusedAndTheServerStops) {
  const std::filesystem::path fifo = ServerDir() / "library.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {std::string("/dev/zero"), fifo.string()}) {
    auto server = Start({"--plugin", path, "--no-console", "--run-for", "1"});
    EXPECT_TRUE(server->WaitForLine(EndsWith("failed to load plugin " + path +
                                             ": not a regular file (a FIFO, a socket or a "
                                             "device)")))
        << server->Output();
    EXPECT_EQ(server->WaitForExit(10s), 0) << server->Output();
  }
  auto version = Start({"--version", "--plugin", fifo.string()});
  EXPECT_TRUE(version->WaitForLine("^plugin unknown .*: not a regular file")) << version->Output();
  EXPECT_EQ(version->WaitForExit(10s), 1) << version->Output();
}

TEST_F(DevServerTest, ASignalStopsAServerStartedOnADevice) {
  auto server = Start({"--plugin", "/dev/zero", "--no-console"});
  ASSERT_TRUE(server->WaitForLine("failed to load plugin /dev/zero")) << server->Output();
  server->Signal(SIGTERM);
  EXPECT_TRUE(server->WaitForExit(10s).has_value()) << server->Output();
}

}  // namespace
}  // namespace devserver_test
