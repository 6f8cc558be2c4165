#pragma once

#include <string>

namespace devserver::app {

// The version that the plugin library at `library` records, read from the file without
// loading it: a load would run the plugin's entry point, which registers its commands and
// reads config.json. Linux: the package metadata note of the ELF file ({"name":"Horolane",
// "version":...}, as ld writes it with --package-metadata). Windows: the product version of
// the DLL's version resource, the library mapped as data, so that none of its code runs.
// Throws std::runtime_error with the reason when the file cannot be read or records no
// version of the plugin.
std::string PluginVersion(const std::string& library);

}  // namespace devserver::app
