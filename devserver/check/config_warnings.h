#pragma once

#include "devserver/check/config_annotation.h"
#include "devserver/check/plugin_reading.h"

#include <string>
#include <vector>

namespace devserver::check {

// What the plugin accepts but the file's author most likely did not mean: a number it reads as
// another, a member it ignores (and the setting whose key it resembles, whose switch then
// stays off), a key given twice, text after the first value. For a file the plugin loads; one
// line each, without indentation.
std::vector<std::string> WarningsOf(const ConfigAnnotation& annotation,
                                    const PluginReading& reading);

}  // namespace devserver::check
