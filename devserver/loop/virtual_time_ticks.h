#pragma once

#include "devserver/loop/tick_source.h"

#include <asio/io_context.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace devserver::loop {

// Ticks in virtual time: before each one the process's still clock is moved on by the period,
// with no waiting, until `duration` (wall-clock ticks) has passed from the clock's reading at
// Start; then `on_end` runs. Actions given with At run in between, each with the clock at its
// own instant. The same options give the same ticks at the same instants.
class VirtualTimeTicks final : public TickSource {
 public:
  VirtualTimeTicks(asio::io_context& game, std::chrono::milliseconds period, std::int64_t duration,
                   std::function<void()> on_end);

  // Before Start: `action` runs with the clock at `instant`, before a tick at the same
  // instant; actions at one instant run in the order given. None runs after the end.
  void At(std::int64_t instant, std::function<void()> action);
  // From within a tick or an action: the clock was set forward to `instant`, which the next
  // tick reads; the ticks left go on a period apart from there. Actions the jump passed over
  // run before that tick, at the clock's reading.
  void MoveTo(std::int64_t instant) { start_ = instant - (done_ + 1) * period_; }
  // Where the run ends, once started: moved with the ticks by MoveTo.
  std::int64_t End() const { return start_ + duration_; }
  void Start(Tick tick, std::function<void()> yield) override;
  void Stop() override { stopped_ = true; }

  // How far the run has come, as of the last batch of ticks: the clock's reading and the
  // ticks done of all there are. Safe from any thread, so that a reporter of the progress
  // reads it without slowing the ticks down: they publish it once a batch.
  struct Reach {
    std::int64_t now = 0;
    std::int64_t done = 0;
    std::int64_t steps = 0;
  };
  Reach Reached() const;

 private:
  struct Action {
    std::int64_t instant;
    std::function<void()> run;
  };

  void RunBatch();
  void RunActionsThrough(std::int64_t instant);
  void RunActionsBeforeNextTick();

  asio::io_context& game_;
  std::int64_t period_;  // wall-clock ticks
  std::int64_t duration_;
  std::int64_t steps_;
  std::function<void()> on_end_;
  Tick tick_;
  std::function<void()> yield_;
  std::vector<Action> actions_;  // by instant from Start on
  std::size_t next_action_ = 0;
  std::int64_t start_ = 0;
  std::int64_t done_ = 0;
  bool stopped_ = false;
  std::atomic<std::int64_t> reached_now_ = 0;
  std::atomic<std::int64_t> reached_done_ = 0;
};

}  // namespace devserver::loop
