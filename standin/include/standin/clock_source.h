#pragma once

#include "platform/export.h"
#include "platform/wall_clock.h"

#include <cstdint>

// The one clock behind WallClockTicks, _time64 and _localtime64. The process that hosts the
// plugin may replace the system clock with a simulated one. Safe from any thread: reading takes
// no lock, nor does setting a still clock or the system clock; setting a running clock waits
// only for another such setting.
namespace platform {

// The whole seconds since 1970 of a reading of the clock, rounded down also before 1970.
inline std::int64_t FloorSeconds(std::int64_t ticks) {
  const std::int64_t seconds = ticks / kTicksPerSecond;
  return ticks % kTicksPerSecond < 0 ? seconds - 1 : seconds;
}

// From now on the clock reads `start_ticks`, advancing `rate` ticks per real tick (0 keeps
// it still, 1 is real time, 60 a minute per second). A still clock is how virtual time is
// stepped: set again at each step, which costs two stores.
PLATFORM_API void UseSimulatedClock(std::int64_t start_ticks, double rate);

// Back to the system's wall clock.
PLATFORM_API void UseSystemClock();

// Whether the clock is a simulated one, set by UseSimulatedClock and not yet given back.
PLATFORM_API bool ClockIsSimulated();

}  // namespace platform
