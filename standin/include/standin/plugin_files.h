#pragma once

#include "host/plugin_files.h"

#include <filesystem>
#include <string>

namespace standin {

// The plugin's configuration file in a server directory: the interface's path below the
// current directory, spelled as a path, for the development server and the tests.
inline std::filesystem::path PluginConfigPath(const std::filesystem::path& server_dir) {
  return server_dir.string() + std::string(ArkApi::Tools::kPluginConfigPath);
}

}  // namespace standin
