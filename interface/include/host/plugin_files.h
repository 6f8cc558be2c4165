#pragma once

#include <string_view>

namespace ArkApi::Tools {

// Where the Horolane plugin's configuration lies below the server's current directory
// (GetCurrentDir), appended to it as it stands. It is the contract between the plugin, which
// reads the file there, and every server's layout, which puts it there: so it sits in the
// interface, which both sides read and neither owns, and is written here alone.
inline constexpr std::string_view kPluginConfigPath = "/ArkApi/Plugins/Horolane/config.json";

}  // namespace ArkApi::Tools
