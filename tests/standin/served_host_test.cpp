#include "host/tools.h"
#include "tests/plugin_fixture.h"

#include <stdexcept>

namespace {

using testing_support::PluginTest;

class ServedHost : public PluginTest {};

// The plugin's imports name no host: a second one alive would leave it unsaid which they serve.
TEST_F(ServedHost, ASecondHostIsRefusedAndTheFirstServesOn) {
  EXPECT_THROW(standin::Host second, std::logic_error);
  host_.SetCurrentDir("first");
  EXPECT_EQ(ArkApi::Tools::GetCurrentDir(), "first");
}

TEST_F(ServedHost, AHostMadeAfterTheLastOneEndedIsTheOneServed) {
  RestartHost({}, {sink_});
  host_.SetCurrentDir("restarted");
  EXPECT_EQ(ArkApi::Tools::GetCurrentDir(), "restarted");
  host_.SetCurrentDir(server_dir_.string());
  LoadPlugin();
  host_.RunConsole(u"day.set 42");
  EXPECT_EQ(Day(), 42);
}

}  // namespace
