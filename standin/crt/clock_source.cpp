#include "standin/crt/clock_source.h"

#include "platform/wall_clock.h"

#include <time.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>

namespace platform {
namespace {

// Read on every policy call, on whichever thread asks the time, so a read takes no lock: a
// sequence count, odd while a change is under way, tells a reader that what it read may be
// torn and must be read again. Changes are rare and serialised among themselves.
struct ClockState {
  std::atomic<std::uint64_t> sequence{0};
  std::atomic<std::int64_t> start_ticks{0};
  std::atomic<double> rate{1.0};
  std::atomic<std::int64_t> origin_ns{0};  // of the steady clock, when the simulation began
};

struct Simulation {
  std::int64_t start_ticks;
  double rate;
  std::int64_t origin_ns;
};

ClockState state;
std::mutex change_mutex;
// Set while the process simulates the clock; read first by every reading of the clock.
std::atomic<bool> simulated{false};

// The nanoseconds are below 10^9: divided unsigned in 32 bits, which is shorter, and every
// instruction between two readings of the time stamp counter counts.
std::int64_t SystemTicks() noexcept {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kTicksPerSecond +
         static_cast<std::uint32_t>(now.tv_nsec) / 100u;
}

std::int64_t Nanoseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The field loads are acquiring, so that a reader that sees any of a change's values also sees
// the sequence that change made odd.
bool ReadSimulation(Simulation& out) {
  const std::uint64_t before = state.sequence.load(std::memory_order_acquire);
  if (before % 2 != 0) return false;
  if (!simulated.load(std::memory_order_acquire)) return false;
  out.start_ticks = state.start_ticks.load(std::memory_order_acquire);
  out.rate = state.rate.load(std::memory_order_acquire);
  out.origin_ns = state.origin_ns.load(std::memory_order_acquire);
  return state.sequence.load(std::memory_order_relaxed) == before;
}

std::int64_t Saturated(double advance) {
  return advance > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
}

// A fast simulated clock runs into the end of the tick range, where it stays.
std::int64_t TicksOf(const Simulation& s) {
  if (s.rate == 0.0) return s.start_ticks;
  const double real_ticks = static_cast<double>(Nanoseconds(CLOCK_MONOTONIC) - s.origin_ns) / 100;
  const double advance = std::floor(real_ticks * s.rate);
  constexpr double kLimit = 9.2e18;  // just inside the 64-bit range
  if (!(advance > -kLimit && advance < kLimit)) return Saturated(advance);
  std::int64_t now = 0;
  if (__builtin_add_overflow(s.start_ticks, static_cast<std::int64_t>(advance), &now)) {
    return Saturated(advance);
  }
  return now;
}

void Change(bool simulate, std::int64_t start_ticks, double rate) {
  const std::lock_guard lock(change_mutex);
  const std::uint64_t sequence = state.sequence.load(std::memory_order_relaxed);
  state.sequence.store(sequence + 1, std::memory_order_relaxed);
  simulated.store(simulate, std::memory_order_release);
  state.start_ticks.store(start_ticks, std::memory_order_release);
  state.rate.store(rate, std::memory_order_release);
  // A still clock needs no origin: the simulation steps it from outside, often.
  if (rate != 0.0) state.origin_ns.store(Nanoseconds(CLOCK_MONOTONIC), std::memory_order_release);
  state.sequence.store(sequence + 2, std::memory_order_release);
}

std::int64_t SimulatedTicks() noexcept {
  Simulation current{};
  while (!ReadSimulation(current)) {
    if (!simulated.load(std::memory_order_acquire)) return SystemTicks();
  }
  return TicksOf(current);
}

}  // namespace

std::int64_t WallClockTicks() noexcept {
  if (!simulated.load(std::memory_order_acquire)) [[likely]]
    return SystemTicks();
  return SimulatedTicks();
}

void UseSimulatedClock(std::int64_t start_ticks, double rate) { Change(true, start_ticks, rate); }

void UseSystemClock() { Change(false, 0, 1.0); }

}  // namespace platform
