#pragma once

#include "devserver/host/host.h"

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>

namespace devserver {

// The game's own clockwork on the game thread: the host's timer callbacks every tick, and
// the game's day counter moving on by one every so many seconds of the (simulated) clock.
class GameLoop {
 public:
  GameLoop(asio::io_context& game, standin::Host& host, std::chrono::milliseconds tick,
           double day_seconds);

  void Start();
  void Stop();

 private:
  void ScheduleTick();
  void Tick();
  void AdvanceGameDay();

  standin::Host& host_;
  asio::steady_timer timer_;
  std::chrono::milliseconds tick_;
  std::int64_t day_ticks_;  // of the wall clock; 0: the counter stands still
  std::int64_t next_day_ = 0;
};

}  // namespace devserver
