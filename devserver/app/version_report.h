#pragma once

#include <string>
#include <vector>

namespace devserver::app {

// --version: this program's version, and the version of the plugin it would load, read from
// `plugin` without loading it; or why that could not be read, which fails the report.
struct VersionLines {
  std::vector<std::string> lines;
  bool plugin_read = false;
};
VersionLines VersionReport(const std::string& plugin);

}  // namespace devserver::app
