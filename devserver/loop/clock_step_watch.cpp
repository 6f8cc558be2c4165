/*
 * Detects a jump of the system clock by comparing its progress with the steady clock's between two
 * looks. The constructor sets the first pair of readings and each look replaces it. Nothing is
 * told until OwnClock has given a non-empty `how`, and at most one message is returned in the
 * object's life.
 */
#include "devserver/loop/clock_step_watch.h"

#include "platform/wall_clock.h"

#include <fmt/format.h>

#include <cstdlib>
#include <utility>

namespace devserver::loop {
namespace {

// A step as an administrator reads it: its two largest units, in whole seconds ("1 h 2 min",
// "3 min 5 s", "2 d 1 h").
std::string StepText(std::int64_t ticks) {
  std::int64_t rest = ticks / platform::kTicksPerSecond;
  const std::pair<std::int64_t, const char*> units[] = {
      {86400, "d"}, {3600, "h"}, {60, "min"}, {1, "s"}};
  std::string text;
  // The loop ends at the unit after the first non-zero one, even if its count is 0: 3725 s gives
  // "1 h 2 min", while 3605 s gives just "1 h" and the 5 s are dropped.
  for (const auto& [size, name] : units) {
    const std::int64_t count = rest / size;
    rest %= size;
    const bool second = !text.empty();
    if (count > 0) text += fmt::format("{}{} {}", second ? " " : "", count, name);
    if (second) break;
  }
  return text;
}

}  // namespace

std::int64_t MachineClockTicks() {
  return std::chrono::duration_cast<platform::Ticks>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

ClockStepWatch::ClockStepWatch(std::chrono::steady_clock::time_point steady,
                               std::int64_t system_ticks)
    : steady_(steady), system_ticks_(system_ticks) {}

void ClockStepWatch::OwnClock(std::string how, std::string follow) {
  how_ = std::move(how);
  follow_ = std::move(follow);
}

std::optional<std::string> ClockStepWatch::Look(std::chrono::steady_clock::time_point steady,
                                                std::int64_t system_ticks) {
  const std::int64_t steady_gone =
      std::chrono::duration_cast<platform::Ticks>(steady - steady_).count();
  // If the steady clock went 1 s and the system clock 3601 s, the step is 3600 s forward; a
  // negative result is a step back.
  const std::int64_t step = (system_ticks - system_ticks_) - steady_gone;
  // The readings move on before the early return, so a step made while nothing is to be told is
  // not counted again at a later look.
  steady_ = steady;
  system_ticks_ = system_ticks;
  const std::int64_t least = std::chrono::duration_cast<platform::Ticks>(kStep).count();
  // Below 2 s, or 20,000,000 ticks, a difference is ignored, so StepText always has at least one
  // unit to show.
  if (told_ || how_.empty() || std::llabs(step) < least) return std::nullopt;
  told_ = true;
  return fmt::format(
      "the machine's clock stepped {} {}; the plugin's clock is the server's own ({}): {}",
      step > 0 ? "forward" : "back", StepText(std::llabs(step)), how_, follow_);
}

}  // namespace devserver::loop
