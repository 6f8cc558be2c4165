#pragma once

#include <cstdint>

// The wall clock in 100 ns ticks since 1970-01-01 00:00 UTC.
#if defined(_WIN32)
#include <chrono>

namespace platform {
// Converted explicitly: the system clock's period differs between C++ runtimes (100 ns with
// Microsoft's, 1 ns with MinGW's).
inline std::int64_t WallClockTicks() {
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
  return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}
}  // namespace platform
#else
#include "platform/export.h"

namespace platform {
PLATFORM_API std::int64_t WallClockTicks();
}  // namespace platform
#endif
