#include "standin/clock_source.h"

#include "kernel_clock.h"
#include "platform/wall_clock.h"

#include <time.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>

namespace platform {
namespace {

// Which clock a reading reads; the first thing every reading looks at.
enum class Mode : std::uint8_t { kSystem, kStill, kRunning };

// Read on every policy call, on whichever thread asks the time, so a read takes no lock.
//
// A still clock is one value: a simulation steps it at every tick, so a step is two stores and
// nothing more, and a reader that finds the mode still reads that value whole. A running clock
// is a start, a rate and an origin: a sequence count, odd while such a change is under way,
// tells a reader that what it read may be torn and must be read again. Running changes are
// rare and serialised among themselves; a still setting or the system clock may land between
// them at any time, and whichever mode was stored last holds, with a whole setting.
struct ClockState {
  std::atomic<Mode> mode{Mode::kSystem};
  // The C library's clock until the kernel's own is found, as the library is loaded: a reading
  // taken before then is still a reading.
  std::atomic<ClockGettime> read_system{&clock_gettime};
  std::atomic<std::int64_t> still_ticks{0};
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

constinit ClockState state;
std::mutex running_change_mutex;

[[maybe_unused]] const bool kKernelClockFound = [] {
  state.read_system.store(KernelClockGettime(), std::memory_order_relaxed);
  return true;
}();

// The nanoseconds are below 10^9: divided unsigned in 32 bits, which is shorter, and every
// instruction between two readings of the time stamp counter counts.
std::int64_t SystemTicks() noexcept {
  timespec now;
  state.read_system.load(std::memory_order_relaxed)(CLOCK_REALTIME, &now);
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

// Out of line, as the running clock's setting is: the readings of the system clock and of a
// still one then need no registers saved. A reader that finds the mode changed under it starts
// again from the mode.
[[gnu::noinline]] std::int64_t RunningOrChangedTicks() noexcept {
  for (;;) {
    const Mode mode = state.mode.load(std::memory_order_acquire);
    if (mode == Mode::kSystem) return SystemTicks();
    if (mode == Mode::kStill) return state.still_ticks.load(std::memory_order_acquire);
    Simulation current{};
    if (ReadSimulation(current) && state.mode.load(std::memory_order_acquire) == Mode::kRunning) {
      return TicksOf(current);
    }
  }
}

[[gnu::noinline]] void UseRunningClock(std::int64_t start_ticks, double rate) {
  const std::lock_guard lock(running_change_mutex);
  const std::uint64_t sequence = state.sequence.load(std::memory_order_relaxed);
  state.sequence.store(sequence + 1, std::memory_order_relaxed);
  state.start_ticks.store(start_ticks, std::memory_order_release);
  state.rate.store(rate, std::memory_order_release);
  state.origin_ns.store(Nanoseconds(CLOCK_MONOTONIC), std::memory_order_release);
  state.sequence.store(sequence + 2, std::memory_order_release);
  state.mode.store(Mode::kRunning, std::memory_order_release);
}

}  // namespace

std::int64_t WallClockTicks() noexcept {
  const Mode mode = state.mode.load(std::memory_order_acquire);
  if (mode == Mode::kSystem) [[likely]] {
    return SystemTicks();
  }
  if (mode == Mode::kStill) return state.still_ticks.load(std::memory_order_acquire);
  return RunningOrChangedTicks();
}

void UseSimulatedClock(std::int64_t start_ticks, double rate) {
  if (rate != 0.0) return UseRunningClock(start_ticks, rate);
  // The value before the mode: a reader that sees the mode still sees this value or a later one.
  state.still_ticks.store(start_ticks, std::memory_order_release);
  state.mode.store(Mode::kStill, std::memory_order_release);
}

void UseSystemClock() { state.mode.store(Mode::kSystem, std::memory_order_release); }

bool ClockIsSimulated() { return state.mode.load(std::memory_order_acquire) != Mode::kSystem; }

}  // namespace platform
