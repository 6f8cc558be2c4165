#include "devserver/loop/virtual_time_ticks.h"

#include "platform/wall_clock.h"
#include "standin/clock_source.h"

#include <asio/post.hpp>

#include <algorithm>

namespace devserver::loop {
namespace {

// Ticks run between two looks at the game thread's queue, so that a signal still stops a long
// simulation soon (a batch is well under 5 ms of ticks); large beside the cost of a post and of
// the hand-back after it, which wakes the log's writer and the progress thread: under Wine each
// such wake is a call to its server, and at 4,096 ticks a batch they cost the Windows program
// more than its ticks did.
constexpr std::int64_t kBatch = 32768;

}  // namespace

VirtualTimeTicks::VirtualTimeTicks(asio::io_context& game, std::chrono::milliseconds period,
                                   std::int64_t duration, std::function<void()> on_end)
    : game_(game),
      period_(period.count() * (platform::kTicksPerSecond / 1000)),
      duration_(duration),
      steps_(duration / period_),
      on_end_(std::move(on_end)) {}

void VirtualTimeTicks::At(std::int64_t instant, std::function<void()> action) {
  actions_.push_back({instant, std::move(action)});
}

void VirtualTimeTicks::Start(Tick tick, std::function<void()> yield) {
  tick_ = std::move(tick);
  yield_ = std::move(yield);
  start_ = platform::WallClockTicks();
  reached_now_.store(start_, std::memory_order_relaxed);
  std::stable_sort(actions_.begin(), actions_.end(),
                   [](const Action& a, const Action& b) { return a.instant < b.instant; });
  asio::post(game_, [this] { RunBatch(); });
}

void VirtualTimeTicks::RunActionsThrough(std::int64_t instant) {
  while (!stopped_ && next_action_ < actions_.size() && actions_[next_action_].instant <= instant) {
    const Action& action = actions_[next_action_++];
    // Never back: an action before the clock's reading runs at that reading.
    if (action.instant > platform::WallClockTicks())
      platform::UseSimulatedClock(action.instant, 0.0);
    action.run();
  }
}

// The next tick's instant is read again after each action: a `clock` among them moves it.
void VirtualTimeTicks::RunActionsBeforeNextTick() {
  while (!stopped_ && next_action_ < actions_.size() &&
         actions_[next_action_].instant <= start_ + (done_ + 1) * period_) {
    RunActionsThrough(actions_[next_action_].instant);
  }
}

void VirtualTimeTicks::RunBatch() {
  const std::int64_t last = std::min(steps_, done_ + kBatch);
  while (!stopped_ && done_ < last) {
    RunActionsBeforeNextTick();
    if (stopped_) return;
    ++done_;
    // Computed after the actions: a `clock` among them moves the ticks that are left.
    const std::int64_t now = start_ + done_ * period_;
    platform::UseSimulatedClock(now, 0.0);
    tick_(now);
  }
  // Once a batch rather than once a tick: the ticks stay as fast as they were.
  reached_now_.store(start_ + done_ * period_, std::memory_order_relaxed);
  reached_done_.store(done_, std::memory_order_relaxed);
  yield_();
  if (stopped_) return;
  if (done_ < steps_) {
    asio::post(game_, [this] { RunBatch(); });
    return;
  }
  RunActionsThrough(End());
  if (stopped_) return;
  stopped_ = true;
  on_end_();
}

VirtualTimeTicks::Reach VirtualTimeTicks::Reached() const {
  return {reached_now_.load(std::memory_order_relaxed),
          reached_done_.load(std::memory_order_relaxed), steps_};
}

}  // namespace devserver::loop
