/*
 * Runs the configuration reader inside the test process and checks the two globals it fills:
 * PluginConfig, the parsed document, and DaySettings, the typed fields taken from it. A test
 * places a file through the fixture, calls ReadFailure for the outcome as text, then looks at what
 * the globals hold. FollowMonthDayNumber is asked separately, once a read has succeeded.
 */
#include "config/day_settings.h"
#include "config/plugin_config.h"
#include "tests/plugin/config_cases.h"
#include "tests/plugin_fixture.h"

#include <stdexcept>

namespace {

using testing_support::ConfigCase;
using testing_support::PluginTest;

// The plugin's configuration code on its own, linked into this test, so that the settings
// and the document can be seen after a failure.
class ReadConfigDirectly : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    // Both globals outlive a test, so leftovers could pass for values that this read had set.
    DaySettings = {};
    PluginConfig = nullptr;
  }

  // Returns the exception's message, or an empty string when ReadConfig returns normally, so
  // comparing with "" asserts success.
  std::string ReadFailure() {
    try {
      ReadConfig();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
};

class ConfigCasesDirectly : public ReadConfigDirectly,
                            public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigCasesDirectly, GiveTheSameOutcomeAsTheLoad) {
  const ConfigCase& c = GetParam();
  PlaceConfig(c.file);
  EXPECT_EQ(ReadFailure(), c.error);
  if (c.day_to_force) {
    EXPECT_EQ(DaySettings.DayToForce, *c.day_to_force);
  }
  // A file that is not read as far as the settings leaves every one as it was.
  if (c.error_type == "runtime_error" || c.error_type == "parse_error" ||
      c.error_type == "out_of_range") {
    EXPECT_FALSE(DaySettings.ForceDay);
    EXPECT_EQ(DaySettings.DayToForce, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ConfigCasesDirectly,
                         ::testing::ValuesIn(testing_support::ConfigCases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Every value differs from the reset state, and the three numbers from each other, so a skipped
// field or two swapped numbers would show.
TEST_F(ReadConfigDirectly, ReadsEverySettingIntoItsField) {
  WriteConfig(
      R"({"ForceDay": true, "DayToForce": 3, "FollowWeekCycle": true, "ResetWhenReachDay": true,
                  "DayToReset": 365, "DayToSetWhenReset": -4})");
  ASSERT_EQ(ReadFailure(), "");
  EXPECT_TRUE(DaySettings.ForceDay);
  EXPECT_EQ(DaySettings.DayToForce, 3);
  EXPECT_TRUE(DaySettings.FollowWeekCycle);
  EXPECT_TRUE(DaySettings.ResetWhenReachDay);
  EXPECT_EQ(DaySettings.DayToReset, 365);
  EXPECT_EQ(DaySettings.DayToSetWhenReset, -4);
}

// Fields are filled one by one and nothing is rolled back: 5 is stored, "yes" stops the read, and
// the valid 365 and 9 behind it never reach DaySettings.
TEST_F(ReadConfigDirectly, AFailureAtFollowWeekCycleKeepsOnlyTheFieldsBeforeIt) {
  WriteConfig(
      R"({"ForceDay": true, "DayToForce": 5, "FollowWeekCycle": "yes", "ResetWhenReachDay": true,
                  "DayToReset": 365, "DayToSetWhenReset": 9})");
  EXPECT_EQ(ReadFailure(), testing_support::kTypeError302Boolean + "string");
  EXPECT_TRUE(DaySettings.ForceDay);
  EXPECT_EQ(DaySettings.DayToForce, 5);
  EXPECT_FALSE(DaySettings.FollowWeekCycle);
  EXPECT_FALSE(DaySettings.ResetWhenReachDay);
  EXPECT_EQ(DaySettings.DayToReset, 0);
  EXPECT_EQ(DaySettings.DayToSetWhenReset, 0);
  // Parsing ended before the first field was taken, so the document holds even the members that
  // were not copied.
  EXPECT_EQ(PluginConfig["DayToSetWhenReset"], 9);
}

// Indexing a null json value turns it into an object and inserts the missing key with a null
// value. Only ForceDay appears because the read stops at that first key.
TEST_F(ReadConfigDirectly, AMissingKeyBecomesANullMember) {
  WriteConfig("null");
  ReadFailure();
  EXPECT_EQ(PluginConfig, nlohmann::json({{"ForceDay", nullptr}}));
}

TEST_F(ReadConfigDirectly, NoFileLeavesTheDocumentNull) {
  RemoveConfig();
  EXPECT_EQ(ReadFailure(), "Can't open config.json");
  EXPECT_TRUE(PluginConfig.is_null());
}

TEST_F(ReadConfigDirectly, ADirectoryAtThePathCannotBeOpened) {
  // SetUp has already written a file here, and create_directory cannot take its place.
  RemoveConfig();
  std::filesystem::create_directory(ConfigPath());
  EXPECT_EQ(ReadFailure(), "Can't open config.json");
  EXPECT_TRUE(PluginConfig.is_null());
}

TEST_F(ReadConfigDirectly, ThePathIsTheCurrentDirectoryFollowedDirectly) {
  // No separator is added: a directory given with a trailing slash keeps both.
  host_.SetCurrentDir(server_dir_.string() + "/");
  WriteConfig(testing_support::ForceDayConfig("4"));
  EXPECT_EQ(ReadFailure(), "");
  EXPECT_EQ(DaySettings.DayToForce, 4);
}

TEST_F(ReadConfigDirectly, FollowMonthDayNumberIsOptionalButMustBeABoolean) {
  struct Case {
    const char* member;
    bool on;
    std::string error;
  };
  const Case cases[] = {
      {"", false, ""},
      {R"(, "FollowMonthDayNumber": true)", true, ""},
      {R"(, "FollowMonthDayNumber": false)", false, ""},
      {R"(, "FollowMonthDayNumber": 1)", false, testing_support::kTypeError302Boolean + "number"},
      {R"(, "FollowMonthDayNumber": null)", false, testing_support::kTypeError302Boolean + "null"}};
  for (const Case& c : cases) {
    std::string file = testing_support::ForceDayConfig("4");
    // The member goes in just before the closing brace, the file's last character, which is why
    // each one starts with a comma.
    file.insert(file.size() - 1, c.member);
    WriteConfig(file);
    // Even a wrongly typed switch must not fail this read; its type matters only once
    // FollowMonthDayNumber is called.
    ASSERT_EQ(ReadFailure(), "") << c.member;
    std::string error;
    bool on = false;
    try {
      on = FollowMonthDayNumber();
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(on, c.on) << c.member;
    EXPECT_EQ(error, c.error) << c.member;
    // The switch is read after the settings are complete.
    EXPECT_TRUE(DaySettings.ForceDay);
    EXPECT_EQ(DaySettings.DayToForce, 4);
  }
}

}  // namespace
