/*
 * Gives the wall clock in 100 ns ticks, either the system's or a simulated one that runs from a
 * chosen start at a chosen rate. One mutex guards the simulation settings: the two Use functions
 * replace them whole, and WallClockTicks copies them under the lock before it computes the
 * reading.
 */
#include "platform/clock_source.h"

#include "platform/wall_clock.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>

namespace platform {
namespace {

struct Simulation {
  bool active = false;
  std::int64_t start_ticks = 0;
  double rate = 1.0;
  std::chrono::steady_clock::time_point origin;
};

// Set by the hosting process, read on whichever thread asks the time.
std::mutex simulation_mutex;
Simulation simulation;

std::int64_t SystemTicks() {
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;
  return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A fast simulated clock runs into the end of the tick range, where it stays.
std::int64_t SimulatedTicks(const Simulation& s) {
  if (s.rate == 0.0) return s.start_ticks;
  const auto elapsed = std::chrono::steady_clock::now() - s.origin;
  const double real_ticks =
      std::chrono::duration<double, std::ratio<1, kTicksPerSecond>>(elapsed).count();
  // At rate 60, one real second is 10,000,000 ticks and advances the clock by 600,000,000.
  const double advance = std::floor(real_ticks * s.rate);
  constexpr double kLimit = 9.2e18;  // just inside the 64-bit range
  // Also true for NaN, which fails both comparisons; converting it, or a value out of range, to an
  // integer would be undefined.
  if (!(advance > -kLimit && advance < kLimit)) {
    return advance > 0 ? std::numeric_limits<std::int64_t>::max()
                       : std::numeric_limits<std::int64_t>::min();
  }
  std::int64_t now = 0;
  // An advance that fits can still carry the start past either end, and its sign tells which.
  if (__builtin_add_overflow(s.start_ticks, static_cast<std::int64_t>(advance), &now)) {
    return advance > 0 ? std::numeric_limits<std::int64_t>::max()
                       : std::numeric_limits<std::int64_t>::min();
  }
  return now;
}

}  // namespace

void UseSimulatedClock(std::int64_t start_ticks, double rate) {
  const std::lock_guard lock(simulation_mutex);
  simulation = {true, start_ticks, rate, std::chrono::steady_clock::now()};
}

void UseSystemClock() {
  const std::lock_guard lock(simulation_mutex);
  simulation = {};
}

std::int64_t WallClockTicks() {
  Simulation current;
  {
    const std::lock_guard lock(simulation_mutex);
    current = simulation;
  }
  return current.active ? SimulatedTicks(current) : SystemTicks();
}

}  // namespace platform
