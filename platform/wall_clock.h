#pragma once

#include <cstdint>

// The wall clock in 100 ns ticks since 1970-01-01 00:00 UTC.
#if defined(_WIN32)
#include <chrono>

namespace platform {
// The Windows C++ runtime's system clock counts exactly these ticks.
inline std::int64_t WallClockTicks() {
  return std::chrono::system_clock::now().time_since_epoch().count();
}
}  // namespace platform
#else
#include "platform/export.h"

namespace platform {
PLATFORM_API std::int64_t WallClockTicks();
}  // namespace platform
#endif
