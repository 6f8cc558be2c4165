#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace devserver::loop {

// The machine's clock in ticks of 100 ns since 1970, whatever clock the plugin reads.
std::int64_t MachineClockTicks();

// Tells of a step of the machine's clock (NTP, an administrator's date) while the plugin reads
// the server's own clock, which does not follow it: the policies would then run to a time the
// machine no longer shows. It compares, at each look, how far the steady clock and the system
// clock have gone since the last one; a look a second keeps a step apart from the slow slew
// that NTP makes. It tells once a run: a clock stepped back and forth is one advice.
class ClockStepWatch {
 public:
  // How far the two clocks may part between two looks before it counts as a step.
  static constexpr std::chrono::seconds kStep{2};

  // `steady` and `system_ticks` (100 ns since 1970) read at the same moment.
  ClockStepWatch(std::chrono::steady_clock::time_point steady, std::int64_t system_ticks);

  // The plugin's clock has become the server's own; `how` names what set it ("--clock/--speed",
  // "the console's clock") and `follow` what the administrator does to follow the machine.
  void OwnClock(std::string how, std::string follow);

  // The line to log when the machine's clock stepped since the last look, while the plugin's
  // clock is the server's own, and it has not been told yet.
  std::optional<std::string> Look(std::chrono::steady_clock::time_point steady,
                                  std::int64_t system_ticks);

 private:
  std::chrono::steady_clock::time_point steady_;
  std::int64_t system_ticks_;
  std::string how_;  // empty while the plugin follows the machine's clock
  std::string follow_;
  bool told_ = false;
};

}  // namespace devserver::loop
