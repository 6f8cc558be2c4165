// --check and the plugin on one table of configurations: the verdict, the values and the
// exit status that --check reports are those of the plugin's own load and of its own reading
// code, linked in here beside the check.
#include "config/day_settings.h"
#include "config/plugin_config.h"
#include "devserver/check/config_check.h"
#include "devserver/text/log_text.h"
#include "tests/plugin/config_cases.h"
#include "tests/plugin_fixture.h"

#include <algorithm>
#include <regex>

namespace {

using testing_support::PluginTest;
using testing_support::QuietConfig;

struct AgreementCase {
  std::string name;
  std::optional<std::string> file;  // nullopt: there is no file
};

void PrintTo(const AgreementCase& c, std::ostream* out) { *out << c.name; }

// Every file of the plugin's own table, and those that reach the settings it reads only when a
// policy is on.
std::vector<AgreementCase> AgreementCases() {
  std::vector<AgreementCase> cases;
  for (const testing_support::ConfigCase& c : testing_support::ConfigCases()) {
    cases.push_back({c.name, c.file});
  }
  const std::vector<AgreementCase> more = {
      {"reset_off_narrowed", QuietConfig(R"("DayToReset": 3e9, "DayToSetWhenReset": 4294967297)")},
      {"reset_on_narrowed", QuietConfig(R"("ResetWhenReachDay": true, "DayToReset": -7.9,
                                           "DayToSetWhenReset": 2147483648)")},
      {"reset_at_the_lowest",
       QuietConfig(R"("ResetWhenReachDay": true, "DayToReset": -2147483648)")},
      {"reset_at_the_highest",
       QuietConfig(R"("DayToReset": 2147483647, "DayToSetWhenReset": true)")},
      {"every_policy_on",
       QuietConfig(R"("ForceDay": true, "DayToForce": 40, "FollowWeekCycle": true,
                                         "ResetWhenReachDay": true, "DayToReset": 31,
                                         "FollowMonthDayNumber": true)")},
      {"optional_switch_in_other_letter_case", QuietConfig(R"("FollowMonthdayNumber": true)")},
      {"optional_switch_as_number", QuietConfig(R"("ForceDay": true, "FollowMonthDayNumber": 1)")},
      {"optional_switch_as_string", QuietConfig(R"("FollowMonthDayNumber": "true")")},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  return cases;
}

class CheckAgrees : public PluginTest, public ::testing::WithParamInterface<AgreementCase> {
 protected:
  // The plugin's reading code on its own: the settings it stores, or its failure.
  std::string ReadDirectly() {
    DaySettings = {};
    PluginConfig = nullptr;
    try {
      ReadConfig();
      FollowMonthDayNumber();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  devserver::check::Report Check() {
    return devserver::check::CheckConfig(host_, {server_dir_.string(), kPluginPath,
                                                 1'797'768'000LL * 10'000'000, 1000, 0, 1, false});
  }
};

// The number a settings line shows as read: the last one it writes.
std::optional<std::int32_t> ShownNumber(const std::vector<std::string>& report, const char* key) {
  const std::regex line("^  " + std::string(key) + R"( +(.* is read as )?(-?\d+)$)");
  for (const std::string& text : report) {
    std::smatch match;
    if (std::regex_match(text, match, line)) return std::stoi(match[2]);
  }
  return std::nullopt;
}

bool Shows(const std::vector<std::string>& report, const std::string& line) {
  return std::find(report.begin(), report.end(), line) != report.end();
}

TEST_P(CheckAgrees, OnTheVerdictTheValuesAndTheExitStatus) {
  PlaceConfig(GetParam().file);
  const standin::LoadOutcome load = TryLoadPlugin();
  const std::vector<std::string> timers = host_.Registry().Held(standin::Channel::kTimer);
  host_.UnloadPlugin();
  const std::string failure = ReadDirectly();

  const devserver::check::Report checked = Check();
  const int status = checked.status;
  const std::vector<std::string>& report = checked.lines;
  std::string shown;
  for (const std::string& line : report) shown += line + "\n";

  EXPECT_EQ(status, load.loaded ? 0 : 1) << shown;
  EXPECT_EQ(failure, load.error);
  if (!load.loaded) {
    // Verbatim, but for what a terminal would not show.
    EXPECT_TRUE(
        Shows(report, "the plugin would not load: " + devserver::text::Printable(load.error, 4096)))
        << shown;
    return;
  }
  EXPECT_EQ(ShownNumber(report, "DayToForce"), DaySettings.DayToForce) << shown;
  EXPECT_EQ(ShownNumber(report, "DayToReset"), DaySettings.DayToReset) << shown;
  EXPECT_EQ(ShownNumber(report, "DayToSetWhenReset"), DaySettings.DayToSetWhenReset) << shown;
  const auto on = [&](const char* key, const char* id) {
    const bool registered = std::find(timers.begin(), timers.end(), id) != timers.end();
    return Shows(report, fmt::format("  {:<21} {}", key, registered ? "true" : "false")) ||
           (!registered && Shows(report, fmt::format("  {:<21} (absent) read as false", key)));
  };
  EXPECT_TRUE(on("ForceDay", "forceday")) << shown;
  EXPECT_TRUE(on("FollowWeekCycle", "forceweekday")) << shown;
  EXPECT_TRUE(on("ResetWhenReachDay", "resetdays")) << shown;
  EXPECT_TRUE(on("FollowMonthDayNumber", "forcemonthday")) << shown;
}

INSTANTIATE_TEST_SUITE_P(Files, CheckAgrees, ::testing::ValuesIn(AgreementCases()),
                         [](const auto& param_info) { return param_info.param.name; });

}  // namespace
