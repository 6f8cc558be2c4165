#pragma once

#include "devserver/record/chart_file.h"
#include "devserver/record/conflict_watch.h"
#include "devserver/record/day_summary.h"
#include "devserver/record/day_write.h"
#include "devserver/record/output_file.h"
#include "devserver/record/timeline_file.h"
#include "standin/host.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver::record {

// Every write of the day number with its writer, at the process's clock: the writes of one tick
// are looked at together for writers that overwrite one another, and each write goes on to the
// timeline file, the day summary and the chart when they are kept. Players see the last write
// of a tick (those before it are overwritten unseen), and a write between ticks at once.
// What a ledger keeps beside its check of each tick; nothing by default.
struct LedgerOutputs {
  // The file is flushed by Flush and after every write outside a tick; when that fails, the
  // error is logged with its reason at once and `on_timeline_failure` called (from within the
  // write's call, which may come from within the plugin: it must not unload the plugin there
  // and then).
  std::string timeline_path;
  std::function<void()> on_timeline_failure;
  // From the clock's reading at construction, with the game's day number then.
  bool summary = false;
  // The game's day length of the run, which the summary and the chart tell; none: not told.
  std::optional<std::int64_t> game_day_ticks;
  // resetdays' limit, as the plugin reads it, for the chart; none where it is off.
  std::optional<std::int32_t> reset_limit;
  // As the summary; `chart_zone` names the time zone in the chart's title.
  std::string chart_path;
  std::string chart_zone;
  // The files no output may replace.
  KeptFiles kept;
};

class WriteLedger {
 public:
  // Throws std::runtime_error, naming the option, when a file cannot be opened or written.
  WriteLedger(standin::Host& host, LedgerOutputs outputs);

  // Inline: a simulation runs them at every tick, and most ticks write nothing; such a tick
  // stores one byte at its start and reads it back at its end.
  void BeginTick() { tick_state_ = kInTick; }
  void Record(std::string_view writer, std::int32_t day);
  void EndTick() {
    if (tick_state_ != kInTick) [[unlikely]] {
      return EndWrittenTick();
    }
    tick_state_ = kBetweenTicks;
  }
  // The timeline's rows written so far out to the file; the game loop calls it after every
  // tick in real time and every batch of ticks in virtual time.
  void Flush();
  // A simulation's clock jumped forward: the time between shows nothing in the summary.
  void ClockJumped(std::int64_t from, std::int64_t to) {
    if (summary_) summary_->Skip(from, to);
    if (chart_) chart_->Record().Jumped(from, to);
  }

  // The summary through the clock's reading now; empty when none is kept.
  std::vector<std::string> Summary() const;
  // The timeline and chart files made complete; throws std::runtime_error, naming each file
  // that could not be written whole. A timeline write that failed during the run was reported
  // then.
  void Close();

 private:
  // Ends the tick between ticks with its list empty, also when the log or a file raises.
  void EndWrittenTick();
  void Show(std::int64_t ticks, std::int32_t day);
  void TellDroppedRows();

  standin::Host& host_;
  enum TickState : std::uint8_t { kBetweenTicks, kInTick, kWrittenTick };
  std::uint8_t tick_state_ = kBetweenTicks;
  std::vector<DayWrite> tick_;  // while the tick is written
  ConflictWatch conflicts_;
  std::optional<std::int32_t> shown_;  // what players see, once something is kept
  std::optional<TimelineFile> timeline_;
  std::function<void()> on_timeline_failure_;
  std::uint64_t timeline_dropped_told_ = 0;
  std::optional<DaySummary> summary_;
  std::optional<ChartFile> chart_;
};

}  // namespace devserver::record
