#pragma once

// ArkApi::ICommands, ArkApi::GetCommands and the callbacks.
#include "host/server_api.h"
