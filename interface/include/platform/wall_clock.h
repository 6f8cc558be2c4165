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

#if defined(_WIN32) && !defined(HOROLANE_SERVER_CLOCK)
namespace platform {
// A plugin reads Windows' own clock, through the C++ runtime built into it. The server's side
// (HOROLANE_SERVER_CLOCK) reads the stand-in's clock instead, onto which the host moves the
// loaded plugin's clock reads.
// Converted explicitly: the system clock's period differs between C++ runtimes (100 ns with
// Microsoft's, 1 ns with MinGW's).
inline std::int64_t WallClockTicks() {
  return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}
}  // namespace platform
#elif defined(_WIN32)
#include "platform/export.h"

namespace platform {
// The stand-in host's clock: the system's, or the one the server process installs.
PLATFORM_API std::int64_t WallClockTicks() noexcept;
}  // namespace platform
#else
#include "platform/export.h"

// Every policy call reads the clock, so the call is made through the global offset table
// rather than through a stub in the procedure linkage table: one indirect call, the same cost
// as a call into the C runtime's own clock.
#if defined(__has_attribute)
#if __has_attribute(noplt)
#define PLATFORM_CLOCK_CALL __attribute__((noplt))
#endif
#endif
#if !defined(PLATFORM_CLOCK_CALL)
#define PLATFORM_CLOCK_CALL
#endif

namespace platform {
// The host process's C runtime answers, from the system's clock or from a clock of the host
// process's own; safe from any thread.
PLATFORM_API PLATFORM_CLOCK_CALL std::int64_t WallClockTicks() noexcept;
}  // namespace platform
#endif
