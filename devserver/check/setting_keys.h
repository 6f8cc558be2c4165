#pragma once

#include <array>
#include <string_view>

namespace devserver::check {

// The members of config.json the plugin looks up, as a reader of the file meets them: their
// names, the kind of value each stands for and whether the plugin insists on it, in the order
// it reads them. How a value is read (which values are accepted, how a number becomes a day
// number) is the plugin's alone: --check learns it by running the plugin.
struct SettingKey {
  enum class Kind { kSwitch, kNumber };

  std::string_view name;
  Kind kind;
  bool required;
};

inline constexpr std::array<SettingKey, 7> kSettingKeys = {{
    {"ForceDay", SettingKey::Kind::kSwitch, true},
    {"DayToForce", SettingKey::Kind::kNumber, true},
    {"FollowWeekCycle", SettingKey::Kind::kSwitch, true},
    {"ResetWhenReachDay", SettingKey::Kind::kSwitch, true},
    {"DayToReset", SettingKey::Kind::kNumber, true},
    {"DayToSetWhenReset", SettingKey::Kind::kNumber, true},
    {"FollowMonthDayNumber", SettingKey::Kind::kSwitch, false},
}};

// The setting `name` is, exactly; null when it is none.
const SettingKey* SettingNamed(std::string_view name);

}  // namespace devserver::check
