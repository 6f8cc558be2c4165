#pragma once

#include "devserver/record/chart_file.h"
#include "devserver/record/conflict_watch.h"
#include "devserver/record/day_summary.h"
#include "devserver/record/day_write.h"
#include "devserver/record/timeline_file.h"
#include "standin/host.h"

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
class WriteLedger {
 public:
  explicit WriteLedger(standin::Host& host) : host_(host) {}

  // Throws std::runtime_error when the file cannot be opened. The file is flushed by Flush and
  // after every write outside a tick; when that fails, the error is logged with its reason at
  // once and `on_failure` called (from within the write's call, which may come from within
  // the plugin: it must not unload the plugin there and then).
  // `kept` are the files no output may replace.
  void KeepTimeline(const std::string& path, const KeptFiles& kept,
                    std::function<void()> on_failure);
  // From the clock's reading now, with the game's day number now.
  void KeepSummary();
  // As KeepSummary; `zone` names the time zone in the chart's title. Throws std::runtime_error
  // when the file cannot be written.
  void KeepChart(const std::string& path, const KeptFiles& kept, std::string zone);

  // Inline: a simulation runs them at every tick, and most ticks write nothing.
  void BeginTick() {
    in_tick_ = true;
    tick_.clear();
  }
  void Record(std::string_view writer, std::int32_t day);
  void EndTick() {
    in_tick_ = false;
    if (!tick_.empty()) EndWrittenTick();
  }
  // The timeline's rows written so far out to the file; the game loop calls it after every
  // tick in real time and every batch of ticks in virtual time.
  void Flush();

  // The summary through the clock's reading now (empty when none was kept); the timeline and
  // chart files are complete, or false and an error logged when one could not be written whole.
  bool Finish(std::vector<std::string>& summary);

 private:
  void EndWrittenTick();
  void Watch();
  void Show(std::int64_t ticks, std::int32_t day);
  void TellDroppedRows();

  standin::Host& host_;
  bool in_tick_ = false;
  std::vector<DayWrite> tick_;
  ConflictWatch conflicts_;
  std::optional<std::int32_t> shown_;  // what players see, once something is kept
  std::optional<TimelineFile> timeline_;
  std::function<void()> on_timeline_failure_;
  bool timeline_failed_ = false;
  std::uint64_t timeline_dropped_told_ = 0;
  std::optional<DaySummary> summary_;
  std::optional<ChartFile> chart_;
};

}  // namespace devserver::record
