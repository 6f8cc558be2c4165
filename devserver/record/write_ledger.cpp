/*
 * Passes each write of the day number to whichever of timeline, summary and chart are kept, and
 * works out which values players saw. Writes between BeginTick and EndTick are gathered and only
 * the last is shown when the tick ends; a write outside a tick is shown and flushed at once.
 * `shown_` holds the value last seen and stays empty without a summary or chart, which makes Show
 * do nothing. A failed flush is logged and handed to the callback, while Close gathers its errors
 * and throws them together.
 */
#include "devserver/record/write_ledger.h"

#include "platform/wall_clock.h"

#include <stdexcept>

namespace devserver::record {

namespace {

// The piece's own error, with the option it came from in front.
template <typename Open>
void OpenFor(const char* option, Open open) {
  try {
    open();
  } catch (const std::exception& error) {
    throw std::runtime_error(std::string(option) + ": " + error.what());
  }
}

}  // namespace

WriteLedger::WriteLedger(standin::Host& host, LedgerOutputs outputs)
    : host_(host), on_timeline_failure_(std::move(outputs.on_timeline_failure)) {
  if (!outputs.timeline_path.empty()) {
    OpenFor("--timeline", [&] { timeline_.emplace(outputs.timeline_path, outputs.kept); });
  }
  // Read before the chart and the summary are made, since both start from `*shown_`.
  if (outputs.summary || !outputs.chart_path.empty()) shown_ = host_.Game().DayNumber();
  const std::int64_t now = platform::WallClockTicks();
  if (!outputs.chart_path.empty()) {
    OpenFor("--chart", [&] {
      chart_.emplace(outputs.chart_path, outputs.kept, std::move(outputs.chart_zone), now, *shown_,
                     ChartRun{outputs.game_day_ticks, outputs.reset_limit});
    });
  }
  if (outputs.summary) summary_.emplace(now, *shown_, outputs.game_day_ticks);
}

void WriteLedger::Record(std::string_view writer, std::int32_t day) {
  DayWrite write{platform::WallClockTicks(), std::string(writer), day};
  if (timeline_) timeline_->Append(write);
  if (summary_) summary_->Record(write);
  if (chart_) chart_->Record().Wrote(write.ticks, write.writer, day);
  if (tick_state_ != kBetweenTicks) {
    // The write is moved away here, so the outputs above must have had it first.
    tick_.push_back(std::move(write));
    // Sends EndTick to EndWrittenTick; a tick left at kInTick skips it.
    tick_state_ = kWrittenTick;
  } else {
    Show(write.ticks, day);
    Flush();
  }
}

// Players see the tick's last write; the others were overwritten unseen.
void WriteLedger::EndWrittenTick() {
  // The destructor runs on every way out, exceptions included; otherwise the next tick would be
  // judged with this tick's writes still in the list.
  struct Cleared {
    WriteLedger& ledger;
    ~Cleared() {
      ledger.tick_.clear();
      ledger.tick_state_ = kBetweenTicks;
    }
  } const cleared{*this};
  if (tick_.empty()) return;  // ended twice, or never begun
  // Comes before the size check because a lone write is seen too, though it can conflict with
  // nothing.
  Show(tick_.back().ticks, tick_.back().day);
  if (tick_.size() < 2) return;
  if (chart_ && ConflictWatch::AnyOverwritten(tick_)) {
    chart_->Record().Overwritten(tick_.back().ticks);
  }
  for (const std::string& warning : conflicts_.Check(tick_)) host_.Log().warn("{}", warning);
}

void WriteLedger::Show(std::int64_t ticks, std::int32_t day) {
  // Only a change counts as seen: with 6 shown, a tick that writes 7 and then 6 reports nothing.
  if (!shown_ || *shown_ == day) return;
  shown_ = day;
  if (summary_) summary_->Seen(ticks, day);
  if (chart_) chart_->Record().Seen(ticks, day);
}

void WriteLedger::Flush() {
  if (!timeline_ || !timeline_->HasPending()) return;
  const std::string error = timeline_->Flush();
  if (error.empty()) {
    if (!timeline_->HasPending()) TellDroppedRows();
    return;
  }
  host_.Log().error("--timeline: {}", error);
  if (on_timeline_failure_) on_timeline_failure_();
}

// As the log tells of its dropped lines: once, when the reader has caught up or at the end.
void WriteLedger::TellDroppedRows() {
  // The count runs from the start, so only the growth is told: after 5 were told, a count of 8
  // logs 3.
  if (timeline_->Dropped() == timeline_dropped_told_) return;
  host_.Log().warn("--timeline: {} rows dropped while its reader was behind",
                   timeline_->Dropped() - timeline_dropped_told_);
  timeline_dropped_told_ = timeline_->Dropped();
}

std::vector<std::string> WriteLedger::Summary() const {
  if (!summary_) return {};
  return summary_->Lines(platform::WallClockTicks());
}

void WriteLedger::Close() {
  std::string errors;
  // Errors are gathered, not thrown at once, so that a timeline that fails to close does not keep
  // the chart from being written.
  const auto add = [&errors](const std::string& error) {
    errors += (errors.empty() ? "" : "; ") + error;
  };
  if (timeline_) {
    if (const std::string error = timeline_->Close(); !error.empty()) add("--timeline: " + error);
    TellDroppedRows();
  }
  if (chart_) {
    if (const std::string error = chart_->Write(platform::WallClockTicks()); !error.empty()) {
      add("--chart: " + error);
    }
  }
  if (!errors.empty()) throw std::runtime_error(errors);
}

}  // namespace devserver::record
