#pragma once

#include "horolane/config_file.h"

#include <string_view>

namespace devserver::check {

// The members of config.json the plugin looks up, as a reader of the file meets them: their
// names, the kind of value each stands for and whether the plugin insists on it, in the order
// it reads them; the plugin's own table, from its public side. How a value is read (which
// values are accepted, how a number becomes a day number) is the plugin's alone: --check
// learns it by running the plugin.
using SettingKey = horolane::Setting;
inline constexpr const auto& kSettingKeys = horolane::kSettings;

// The setting `name` is, exactly; null when it is none.
const SettingKey* SettingNamed(std::string_view name);

}  // namespace devserver::check
