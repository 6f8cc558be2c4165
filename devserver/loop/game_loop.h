#pragma once

#include "devserver/loop/tick_source.h"
#include "devserver/record/write_ledger.h"
#include "standin/host.h"

#include <cstdint>
#include <exception>

namespace devserver::loop {

// The game's own clockwork on the game thread: at every tick of its source, the game's day
// counter moving on by one every so many seconds of the (simulated) clock, then the host's
// timer callbacks. The writes of one tick go to the ledger together; its timeline is flushed,
// and the host's record of forced updates cleared, whenever the ticks hand the game thread back.
class GameLoop {
 public:
  GameLoop(standin::Host& host, TickSource& ticks, record::WriteLedger& ledger, double day_seconds);

  void Start();
  void Stop();

 private:
  // Inlined into the function the tick source calls: a simulation runs it millions of times.
  [[gnu::always_inline]] inline void Tick(std::int64_t now);
  // Out of line: most ticks only look at the counter, and the tick then saves no registers for
  // the day's move and its log line.
  [[gnu::noinline]] void AdvanceGameDay(std::int64_t now);
  // Whenever the ticks hand the game thread back.
  void HandBack();
  // Out of line too: the log's formatting would give every tick a frame of its own.
  [[gnu::noinline, gnu::cold]] void ReportRaised(const std::exception& error);

  standin::Host& host_;
  // The host's for its whole life, held apart so that a tick reaches them in one step.
  standin::CommandRegistry& timers_;
  standin::GameWorld& game_;
  TickSource& ticks_;
  record::WriteLedger& ledger_;
  std::int64_t day_ticks_;     // of the wall clock; 0: the counter stands still
  std::int64_t next_day_ = 0;  // never, while it stands still
};

}  // namespace devserver::loop
