#pragma once

// GetAddress.
#include "host/server_api.h"
