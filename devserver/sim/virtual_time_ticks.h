#pragma once

#include "devserver/sim/tick_source.h"

#include <asio/io_context.hpp>

#include <chrono>
#include <cstdint>
#include <functional>

namespace devserver {

// Ticks in virtual time: before each one the process's still clock is moved on by the period,
// with no waiting, until `duration` (100 ns ticks) has passed from the clock's reading at
// Start; then `on_end` runs. The same options give the same ticks at the same instants.
class VirtualTimeTicks final : public TickSource {
 public:
  VirtualTimeTicks(asio::io_context& game, std::chrono::milliseconds period, std::int64_t duration,
                   std::function<void()> on_end);

  void Start(Tick tick) override;
  void Stop() override { stopped_ = true; }

 private:
  void RunBatch();

  asio::io_context& game_;
  std::int64_t period_;  // 100 ns ticks
  std::int64_t steps_;
  std::function<void()> on_end_;
  Tick tick_;
  std::int64_t start_ = 0;
  std::int64_t done_ = 0;
  bool stopped_ = false;
};

}  // namespace devserver
