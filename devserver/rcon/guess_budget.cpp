/*
 * Tokens are credited on demand from the time since the last refill, so no timer is needed; Allows
 * only looks, and Wrong takes the token.
 */
#include "devserver/rcon/guess_budget.h"

#include <algorithm>

namespace devserver::rcon {

void RconGuessBudget::Refill(Clock::time_point now) {
  if (filled_at_ == Clock::time_point{}) filled_at_ = now;
  const double seconds = std::chrono::duration<double>(now - filled_at_).count();
  if (seconds <= 0) return;
  tokens_ = std::min(policy_.Burst(), tokens_ + seconds * policy_.per_second);
  filled_at_ = now;
}

bool RconGuessBudget::Allows(Clock::time_point now) {
  Refill(now);
  return tokens_ >= 1;
}

void RconGuessBudget::Wrong(Clock::time_point now) {
  Refill(now);
  tokens_ -= 1;
}

RconGuessBudget::Clock::duration RconGuessBudget::Wait(Clock::time_point now) {
  Refill(now);
  if (tokens_ >= 1) return Clock::duration::zero();
  // At 10 tokens a second, a balance of 0.5 leaves 0.5 / 10 = 50 ms to wait.
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>((1 - tokens_) / policy_.per_second));
}

}  // namespace devserver::rcon
