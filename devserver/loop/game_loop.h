#pragma once

#include "devserver/loop/tick_source.h"
#include "devserver/record/write_ledger.h"
#include "standin/host.h"

#include <cstdint>

namespace devserver::loop {

// The game's own clockwork on the game thread: at every tick of its source, the game's day
// counter moving on by one every so many seconds of the (simulated) clock, then the host's
// timer callbacks. The writes of one tick go to the ledger together; its timeline is flushed
// whenever the ticks hand the game thread back.
class GameLoop {
 public:
  GameLoop(standin::Host& host, TickSource& ticks, record::WriteLedger& ledger, double day_seconds);

  void Start();
  void Stop();

 private:
  void Tick(std::int64_t now);
  // Out of line: most ticks only look at the counter, and the tick then saves no registers for
  // the day's move and its log line.
  [[gnu::noinline]] void AdvanceGameDay(std::int64_t now);

  standin::Host& host_;
  standin::GameWorld& game_;  // the host's for its whole life
  TickSource& ticks_;
  record::WriteLedger& ledger_;
  std::int64_t day_ticks_;  // of the wall clock; 0: the counter stands still
  std::int64_t next_day_ = 0;
};

}  // namespace devserver::loop
