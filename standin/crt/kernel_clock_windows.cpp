#include "kernel_clock.h"

namespace platform {

// The thread runtime's clock_gettime, built into the host's DLL: the system's precise wall
// clock and its performance counter, read through the DLL's own imports, which the clock's
// move onto the stand-in's leaves alone.
ClockGettime KernelClockGettime() noexcept { return &clock_gettime; }

}  // namespace platform
