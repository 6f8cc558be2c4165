#pragma once

#include <array>
#include <string>
#include <string_view>

// The plugin's public side: what it decides about its configuration file, written here once
// and read by the plugin and by the development server (which shows, checks and writes the
// same file). Header-only, with nothing of any host: a host knows none of it.
namespace horolane {

// Where the file lies below the server's current directory, appended to it as it stands: no
// separator is added or removed and the path is not normalised.
inline constexpr std::string_view kConfigBelowCurrentDir = "/ArkApi/Plugins/Horolane/config.json";

// The file below `current_dir`, as the plugin opens it.
inline std::string ConfigFileIn(std::string_view current_dir) {
  std::string path(current_dir);
  path += kConfigBelowCurrentDir;
  return path;
}

// A member of config.json that the plugin looks up: a switch takes true or false; a number
// any JSON number or a boolean, narrowed to a day number. A required one must be there
// whatever the switches say; an optional one is false when absent.
struct Setting {
  enum class Kind { kSwitch, kNumber };

  const char* name;
  Kind kind;
  bool required;
};

namespace setting {
inline constexpr Setting kForceDay{"ForceDay", Setting::Kind::kSwitch, true};
inline constexpr Setting kDayToForce{"DayToForce", Setting::Kind::kNumber, true};
inline constexpr Setting kFollowWeekCycle{"FollowWeekCycle", Setting::Kind::kSwitch, true};
inline constexpr Setting kResetWhenReachDay{"ResetWhenReachDay", Setting::Kind::kSwitch, true};
inline constexpr Setting kDayToReset{"DayToReset", Setting::Kind::kNumber, true};
inline constexpr Setting kDayToSetWhenReset{"DayToSetWhenReset", Setting::Kind::kNumber, true};
// Looked up by Load after the first three policies' registrations, not by ReadConfig.
inline constexpr Setting kFollowMonthDayNumber{"FollowMonthDayNumber", Setting::Kind::kSwitch,
                                               false};
}  // namespace setting

// Every setting, in the order the plugin reads them.
inline constexpr std::array<Setting, 7> kSettings = {setting::kForceDay,
                                                     setting::kDayToForce,
                                                     setting::kFollowWeekCycle,
                                                     setting::kResetWhenReachDay,
                                                     setting::kDayToReset,
                                                     setting::kDayToSetWhenReset,
                                                     setting::kFollowMonthDayNumber};

}  // namespace horolane
