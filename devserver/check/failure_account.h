#pragma once

#include "devserver/check/config_annotation.h"

#include <string>
#include <vector>

namespace devserver::check {

// What the file's text adds to the plugin's message of a failed load: the key it is about and
// where it stands, the line a syntax error is on, why the file could not be opened. The
// message decides; this only points into the file. Lines without indentation.
std::vector<std::string> AccountOfFailure(const std::string& message,
                                          const ConfigAnnotation& annotation);

}  // namespace devserver::check
