#include "devserver/sim/virtual_time_ticks.h"

#include "platform/wall_clock.h"
#include "standin/crt/clock_source.h"

#include <asio/post.hpp>

#include <algorithm>

namespace devserver {
namespace {

// Ticks run between two looks at the game thread's queue, so that a signal still stops a long
// simulation soon; small beside the cost of a batch, large beside that of a post.
constexpr std::int64_t kBatch = 4096;

}  // namespace

VirtualTimeTicks::VirtualTimeTicks(asio::io_context& game, std::chrono::milliseconds period,
                                   std::int64_t duration, std::function<void()> on_end)
    : game_(game),
      period_(period.count() * (platform::kTicksPerSecond / 1000)),
      steps_(duration / period_),
      on_end_(std::move(on_end)) {}

void VirtualTimeTicks::Start(Tick tick) {
  tick_ = std::move(tick);
  start_ = platform::WallClockTicks();
  asio::post(game_, [this] { RunBatch(); });
}

void VirtualTimeTicks::RunBatch() {
  const std::int64_t last = std::min(steps_, done_ + kBatch);
  while (!stopped_ && done_ < last) {
    ++done_;
    const std::int64_t now = start_ + done_ * period_;
#if !defined(_WIN32)  // refused there: the plugin reads the system clock
    platform::UseSimulatedClock(now, 0.0);
#endif
    tick_(now);
  }
  if (stopped_) return;
  if (done_ < steps_) {
    asio::post(game_, [this] { RunBatch(); });
    return;
  }
  stopped_ = true;
  on_end_();
}

}  // namespace devserver
