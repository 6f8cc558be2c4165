#pragma once

#include <time.h>

namespace platform {

// The kernel's own clock_gettime in the vDSO, found once when the C runtime is loaded: the
// wall clock is read on every policy call, and the C library's wrapper around the same code
// costs a call and a check of its own. Where the vDSO lacks it, the C library's function.
using ClockGettime = int (*)(clockid_t, timespec*);
ClockGettime KernelClockGettime() noexcept;

}  // namespace platform
