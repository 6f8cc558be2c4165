#pragma once

// _wtoi, _time64, _localtime64.
#include "platform/runtime.h"
