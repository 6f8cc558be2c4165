#pragma once

#include <string>

namespace devserver::app {

// The version that the plugin library at `library` records, read from the file without
// loading it: a load would run the plugin's entry point, which registers its commands and
// reads config.json. Either kind of library on either system: a Linux library's package
// note, a Windows DLL's version resource (library_version.h). Throws std::runtime_error with
// the reason when the file cannot be read (missing, not a regular file, over 256 MiB) or
// records no version of the plugin.
std::string PluginVersion(const std::string& library);

}  // namespace devserver::app
