#include "tests/plugin/config_cases.h"
#include "tests/plugin_fixture.h"

#include <filesystem>
#include <fstream>

namespace {

using testing_support::ConfigCase;
using testing_support::PluginTest;

class ConfigOnLoad : public PluginTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigOnLoad, LoadsWithTheSettingsReadOrFailsWithTheExactMessage) {
  const ConfigCase& c = GetParam();
  PlaceConfig(c.file);
  host_.Game().SetDayNumber(1234);
  const standin::LoadOutcome outcome = TryLoadPlugin();
  if (c.day_to_force) {
    ASSERT_TRUE(outcome.loaded) << outcome.error;
    host_.FireTimers();
    EXPECT_EQ(Day(), *c.day_to_force);
  } else {
    ASSERT_FALSE(outcome.loaded);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_TRUE(outcome.error_type.ends_with("::" + c.error_type)) << outcome.error_type;
    // A failed load leaves nothing of the plugin with the host.
    EXPECT_TRUE(HeldIds().empty());
    EXPECT_FALSE(host_.RunConsole(u"day.set 42"));
    EXPECT_EQ(Day(), 1234);
    EXPECT_EQ(LiveBlocks(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ConfigOnLoad, ::testing::ValuesIn(testing_support::ConfigCases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace

namespace {

// Every server's layout puts the file there: the place is written out here, not taken from
// the path the plugin and the stand-in share.
TEST_F(PluginTest, ReadsTheFileBelowTheCurrentDirectoryAtItsDocumentedPlace) {
  RemoveConfig();
  const std::filesystem::path place = server_dir_.string() + "/ArkApi/Plugins/Horolane/config.json";
  std::filesystem::create_directories(place.parent_path());
  std::ofstream(place) << testing_support::ForceDayConfig("17");
  host_.Game().SetDayNumber(1234);
  ASSERT_TRUE(TryLoadPlugin().loaded);
  host_.FireTimers();
  EXPECT_EQ(Day(), 17);
}

}  // namespace
