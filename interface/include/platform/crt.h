#pragma once

// The C runtime functions the plugin relies on, with the Windows C runtime's semantics.
#if defined(_WIN32)
#include <stdlib.h>
#include <time.h>
#else
#include "platform/export.h"

#include <cstdint>
#include <ctime>

using __time64_t = std::int64_t;

// Leading white space, an optional sign, decimal digits up to the first other character;
// no digits give 0 and values beyond 32 bits give the nearer limit.
PLATFORM_API int _wtoi(const char16_t* text);

// Seconds since 1970 on the process's clock; also stored through `out` when given.
PLATFORM_API __time64_t _time64(__time64_t* out);

// Local calendar time in the process's time zone (TZ), in a buffer of the calling
// thread's. Null before 1970 and after 3001-01-01 07:59:59 UTC, as on Windows.
PLATFORM_API std::tm* _localtime64(const __time64_t* time);
#endif
