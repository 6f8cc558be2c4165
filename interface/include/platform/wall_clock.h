#pragma once

#include <chrono>
#include <cstdint>
#include <ratio>

// The wall clock in ticks of 100 ns since 1970-01-01 00:00 UTC, the unit of every instant and
// span that the plugin and its host exchange.
namespace platform {

inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;

}  // namespace platform

#if defined(_WIN32)
namespace platform {
// Converted explicitly: the system clock's period differs between C++ runtimes (100 ns with
// Microsoft's, 1 ns with MinGW's).
inline std::int64_t WallClockTicks() {
  return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}
}  // namespace platform
#else
#include "platform/export.h"

#include <time.h>

#include <atomic>

namespace platform {
namespace clock_detail {
// Set while the hosting process simulates the clock (the stand-in's clock_source.h).
PLATFORM_API extern std::atomic<bool> simulated;
PLATFORM_API std::int64_t SimulatedTicks();

// The nanoseconds are below 10^9: divided unsigned in 32 bits, which is shorter, and every
// instruction before the next read of the time stamp counter counts.
inline std::int64_t SystemTicks() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kTicksPerSecond +
         static_cast<std::uint32_t>(now.tv_nsec) / 100u;
}
}  // namespace clock_detail

// Inline, because every policy call reads it: the system clock costs one load beyond the
// system's own read, and no call into the clock's library.
inline std::int64_t WallClockTicks() {
  if (!clock_detail::simulated.load(std::memory_order_acquire)) [[likely]] {
    return clock_detail::SystemTicks();
  }
  return clock_detail::SimulatedTicks();
}
}  // namespace platform
#endif
