#pragma once

#include <filesystem>
#include <string>

namespace standin {

// Where the host keeps the Horolane plugin's configuration: in its plugins folder below the
// server's current directory. The plugin finds the same file from the current directory it is
// given; the host's side of that layout is written here alone, for the development server and
// the tests.
inline std::filesystem::path PluginConfigPath(const std::filesystem::path& server_dir) {
  return server_dir / "ArkApi" / "Plugins" / "Horolane" / "config.json";
}

}  // namespace standin
