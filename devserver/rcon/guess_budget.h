#pragma once

#include <chrono>

namespace devserver::rcon {

// The wrong RCON passwords the whole server takes from addresses that have not logged in, as a
// bucket that refills at a steady rate: every bound per address is lifted by a peer that
// takes a new address for each connection, and this one is not. Once the bucket is empty no
// password from such an address is compared until it has refilled, so guessing goes no
// faster than the refill rate however many addresses it comes from.
class RconGuessBudget {
 public:
  using Clock = std::chrono::steady_clock;
  struct Policy {
    double per_second = 10;    // wrong passwords, over time
    double burst_seconds = 3;  // of them at once, after a quiet while
    double Burst() const { return per_second * burst_seconds; }
  };

  explicit RconGuessBudget(Policy policy) : policy_(policy), tokens_(policy.Burst()) {}

  // Whether a password from an address that has not logged in may be compared now.
  bool Allows(Clock::time_point now);
  // A password compared and found wrong takes its share of the budget.
  void Wrong(Clock::time_point now);
  // How long until the next comparison is allowed, from `now`.
  Clock::duration Wait(Clock::time_point now);

 private:
  void Refill(Clock::time_point now);

  Policy policy_;
  double tokens_;
  Clock::time_point filled_at_{};
};

}  // namespace devserver::rcon
