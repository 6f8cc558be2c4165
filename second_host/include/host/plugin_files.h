#pragma once

// ArkApi::Tools::kPluginConfigPath.
#include "host/server_api.h"
