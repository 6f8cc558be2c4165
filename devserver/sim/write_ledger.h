#pragma once

#include "devserver/sim/conflict_watch.h"
#include "devserver/sim/day_summary.h"
#include "devserver/sim/day_write.h"
#include "devserver/sim/timeline_file.h"
#include "standin/host/host.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

// Every write of the day number with its writer, at the process's clock: the writes of one tick
// are looked at together for writers that overwrite one another, and each write goes on to the
// timeline file and the day summary when they are kept.
class WriteLedger {
 public:
  explicit WriteLedger(standin::Host& host) : host_(host) {}

  // Throws std::runtime_error when the file cannot be written.
  void KeepTimeline(const std::string& path) { timeline_.emplace(path); }
  // From the clock's reading now, with the game's day number now.
  void KeepSummary();

  // Inline: a simulation runs them at every tick, and most ticks write nothing.
  void BeginTick() {
    in_tick_ = true;
    tick_.clear();
  }
  void Record(std::string_view writer, std::int32_t day);
  void EndTick() {
    in_tick_ = false;
    if (tick_.size() > 1) WarnOfOverwrites();
  }

  // The summary through the clock's reading now (empty when none was kept); the timeline file
  // is complete, or false and an error logged when it could not be written whole.
  bool Finish(std::vector<std::string>& summary);

 private:
  void WarnOfOverwrites();

  standin::Host& host_;
  bool in_tick_ = false;
  std::vector<DayWrite> tick_;
  ConflictWatch conflicts_;
  std::optional<TimelineFile> timeline_;
  std::optional<DaySummary> summary_;
};

}  // namespace devserver
