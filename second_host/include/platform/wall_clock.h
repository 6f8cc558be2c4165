#pragma once

// platform::WallClockTicks.
#include "platform/runtime.h"
