#pragma once

// ArkApi::IApiUtils, ArkApi::GetApiUtils.
#include "host/server_api.h"
