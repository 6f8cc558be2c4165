/*
 * Builds the report line by line: the program's own version comes first, and a std::runtime_error
 * from reading the plugin's becomes an "unknown" line instead of reaching the caller.
 */
#include "devserver/app/version_report.h"

#include "devserver/app/plugin_version.h"
#include "horolane/version.h"

#include <stdexcept>

namespace devserver::app {

std::vector<std::string> VersionReport(const std::string& plugin) {
  std::vector<std::string> lines = {"horolane-devserver " HOROLANE_VERSION};
  try {
    lines.push_back("plugin " + PluginVersion(plugin) + " (" + plugin + ")");
  } catch (const std::runtime_error& error) {
    lines.push_back("plugin unknown (" + plugin + "): " + error.what());
  }
  return lines;
}

}  // namespace devserver::app
