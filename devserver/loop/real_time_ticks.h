#pragma once

#include "devserver/loop/tick_source.h"

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>

namespace devserver::loop {

// Ticks a period of real time apart, on the game thread's context; the process's clock runs by
// itself meanwhile (the system's, or a simulated one at its speed).
class RealTimeTicks final : public TickSource {
 public:
  RealTimeTicks(asio::io_context& game, std::chrono::milliseconds period);

  void Start(Tick tick, std::function<void()> yield) override;
  void Stop() override;

 private:
  void ScheduleTick();

  asio::steady_timer timer_;
  std::chrono::milliseconds period_;
  Tick tick_;
  std::function<void()> yield_;
  bool stopped_ = false;
};

}  // namespace devserver::loop
