#pragma once

#include <string>
#include <vector>

namespace devserver::app {

// --version: this program's version, and the version of the plugin it would load, read from
// `plugin` without loading it; or why that could not be read. The report's lines.
std::vector<std::string> VersionReport(const std::string& plugin);

}  // namespace devserver::app
