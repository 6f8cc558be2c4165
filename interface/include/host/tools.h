#pragma once

#include "host/export.h"

#include <string>

namespace ArkApi::Tools {

// The server's current directory, in the host's own form.
HOST_API std::string GetCurrentDir();

}  // namespace ArkApi::Tools
