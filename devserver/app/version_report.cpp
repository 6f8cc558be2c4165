/*
 * Builds the version report: the program's own line, then the plugin's version or the reason
 * PluginVersion threw, in which case plugin_read stays false.
 */
#include "devserver/app/version_report.h"

#include "devserver/app/plugin_version.h"
#include "horolane/version.h"

#include <stdexcept>

namespace devserver::app {

VersionLines VersionReport(const std::string& plugin) {
  VersionLines report{{"horolane-devserver " HOROLANE_VERSION}};
  try {
    report.lines.push_back("plugin " + PluginVersion(plugin) + " (" + plugin + ")");
    report.plugin_read = true;
  } catch (const std::runtime_error& error) {
    report.lines.push_back("plugin unknown (" + plugin + "): " + error.what());
  }
  return report;
}

}  // namespace devserver::app
