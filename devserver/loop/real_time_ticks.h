#pragma once

#include "devserver/loop/tick_source.h"

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <optional>

namespace devserver::loop {

// Ticks a period of real time apart, on the game thread's context; the process's clock runs by
// itself meanwhile (the system's, or a simulated one at its speed). A simulated clock is held
// on a grid during each tick, a period times its speed apart: a timer that fires a little late
// or early would otherwise make a policy whose interval is a whole number of ticks find its
// deadline a hair ahead now and then, and skip a whole tick (--speed 60: a 60 s policy writing
// every 60 or 120 s at random).
class RealTimeTicks final : public TickSource {
 public:
  // `speed`: the simulated clock's rate, 0 for the system's clock, which is left alone.
  RealTimeTicks(asio::io_context& game, std::chrono::milliseconds period, double speed = 0);

  void Start(Tick tick, std::function<void()> yield) override;
  void Stop() override;

 private:
  void ScheduleTick();
  std::int64_t GridReading();

  asio::steady_timer timer_;
  std::chrono::milliseconds period_;
  Tick tick_;
  std::function<void()> yield_;
  bool stopped_ = false;
  double speed_;
  std::int64_t grid_step_ = 0;        // simulated ticks from one tick to the next
  std::optional<std::int64_t> grid_;  // where the last tick held the clock
};

}  // namespace devserver::loop
