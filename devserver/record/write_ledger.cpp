#include "devserver/record/write_ledger.h"

#include "platform/wall_clock.h"

namespace devserver::record {

void WriteLedger::KeepTimeline(const std::string& path, const KeptFiles& kept,
                               std::function<void()> on_failure) {
  timeline_.emplace(path, kept);
  on_timeline_failure_ = std::move(on_failure);
}

void WriteLedger::Watch() {
  if (!shown_) shown_ = host_.Game().DayNumber();
}

void WriteLedger::KeepSummary() {
  Watch();
  summary_.emplace(platform::WallClockTicks(), *shown_);
}

void WriteLedger::KeepChart(const std::string& path, const KeptFiles& kept, std::string zone) {
  Watch();
  chart_.emplace(path, kept, std::move(zone), platform::WallClockTicks(), *shown_);
}

void WriteLedger::Record(std::string_view writer, std::int32_t day) {
  DayWrite write{platform::WallClockTicks(), std::string(writer), day};
  if (timeline_) timeline_->Append(write);
  if (summary_) summary_->Record(write);
  if (chart_) chart_->Record().Wrote(write.ticks, write.writer, day);
  if (in_tick_) {
    tick_.push_back(std::move(write));
  } else {
    Show(write.ticks, day);
    Flush();
  }
}

// Players see the tick's last write; the others were overwritten unseen.
void WriteLedger::EndWrittenTick() {
  Show(tick_.back().ticks, tick_.back().day);
  if (tick_.size() < 2) return;
  if (chart_ && ConflictWatch::AnyOverwritten(tick_)) {
    chart_->Record().Overwritten(tick_.back().ticks);
  }
  for (const std::string& warning : conflicts_.Check(tick_)) host_.Log().warn("{}", warning);
}

void WriteLedger::Show(std::int64_t ticks, std::int32_t day) {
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
  timeline_failed_ = true;
  host_.Log().error("--timeline: {}", error);
  if (on_timeline_failure_) on_timeline_failure_();
}

// As the log tells of its dropped lines: once, when the reader has caught up or at the end.
void WriteLedger::TellDroppedRows() {
  if (timeline_->Dropped() == timeline_dropped_told_) return;
  host_.Log().warn("--timeline: {} rows dropped while its reader was behind",
                   timeline_->Dropped() - timeline_dropped_told_);
  timeline_dropped_told_ = timeline_->Dropped();
}

bool WriteLedger::Finish(std::vector<std::string>& summary) {
  const std::int64_t now = platform::WallClockTicks();
  if (summary_) summary = summary_->Lines(now);
  bool whole = true;
  if (timeline_) {
    const std::string error = timeline_->Close();
    if (!error.empty()) host_.Log().error("--timeline: {}", error);
    whole = error.empty() && !timeline_failed_;
    TellDroppedRows();
  }
  if (chart_) {
    const std::string error = chart_->Write(now);
    if (!error.empty()) host_.Log().error("--chart: {}", error);
    whole = whole && error.empty();
  }
  return whole;
}

}  // namespace devserver::record
