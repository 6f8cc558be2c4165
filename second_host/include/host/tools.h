#pragma once

// ArkApi::Tools::GetCurrentDir.
#include "host/server_api.h"
