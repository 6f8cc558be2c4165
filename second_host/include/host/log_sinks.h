#pragma once

// LogSinks, GetLogSinks.
#include "host/server_api.h"
