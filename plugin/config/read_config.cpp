#include "config/bounded_parse.h"
#include "config/day_settings.h"
#include "config/narrow_number.h"
#include "config/plugin_config.h"
#include "horolane/config_file.h"
#include "host/tools.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

DaySettingsRecord DaySettings;
nlohmann::json PluginConfig;

namespace {

// The inserting subscript: a missing key becomes a null member and fails the conversion.
bool ReadSwitch(const char* key) { return PluginConfig[key].get<bool>(); }

std::int32_t ReadDayNumber(const char* key) { return NarrowToDayNumber(PluginConfig[key]); }

void ParseFile(const std::string& path) {
  std::ifstream file(path);
  // A directory opens as a stream here but fails at the first read; on Windows it does not
  // open at all.
  std::error_code ignored;
  if (!file.is_open() || std::filesystem::is_directory(path, ignored)) {
    throw std::runtime_error("Can't open config.json");
  }
  // One value, not strictly: what follows it is not read.
  ParseBounded(file, PluginConfig);
  file.close();
}

}  // namespace

void ReadConfig() {
  ParseFile(horolane::ConfigFileIn(ArkApi::Tools::GetCurrentDir()));
  namespace key = horolane::setting;
  DaySettings.ForceDay = ReadSwitch(key::kForceDay.name);
  DaySettings.DayToForce = ReadDayNumber(key::kDayToForce.name);
  DaySettings.FollowWeekCycle = ReadSwitch(key::kFollowWeekCycle.name);
  DaySettings.ResetWhenReachDay = ReadSwitch(key::kResetWhenReachDay.name);
  DaySettings.DayToReset = ReadDayNumber(key::kDayToReset.name);
  DaySettings.DayToSetWhenReset = ReadDayNumber(key::kDayToSetWhenReset.name);
}

bool FollowMonthDayNumber() {
  return PluginConfig.value(horolane::setting::kFollowMonthDayNumber.name, false);
}
