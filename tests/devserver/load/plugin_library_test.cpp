// The library behind --plugin: the server runs its own copy of it, and tells a library that is
// not the plugin from the plugin.
#include "tests/devserver/devserver_fixture.h"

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
  EXPECT_TRUE(server->WaitForLine(EndsWith("registered nothing at load: not the Horolane plugin")))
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
                                           " registered nothing at load: not the Horolane plugin")))
      << server->Output();
  server->Send("status\n");
  EXPECT_TRUE(server->WaitForLine(EndsWith("plugin: not loaded"))) << server->Output();
  server->Send("quit\n");
  EXPECT_EQ(server->WaitForExit(), 0) << server->Output();
}

TEST_F(DevServerTest, ASimulationWithALibraryThatIsNotThePluginFails) {
  auto server = Start({"--plugin", HOROLANE_NOT_THE_PLUGIN_PATH, "--simulate", "1h"});
  EXPECT_TRUE(server->WaitForLine("registered nothing at load: not the Horolane plugin"))
      << server->Output();
  EXPECT_TRUE(server->WaitForLine(EndsWith("simulation not run: the plugin did not load")));
  EXPECT_EQ(server->WaitForExit(), 1) << server->Output();
}

}  // namespace
}  // namespace devserver_test
