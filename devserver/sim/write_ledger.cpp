/*
 * Gives every write a clock stamp and passes it to the timeline and the summary, where kept.
 * Within a tick the write is also held for the overwrite check; outside one the timeline is
 * flushed at once. A failed flush is logged, reported through the callback and remembered for the
 * result of Finish.
 */
#include "devserver/sim/write_ledger.h"

#include "platform/wall_clock.h"

namespace devserver {

void WriteLedger::KeepTimeline(const std::string& path, std::function<void()> on_failure) {
  timeline_.emplace(path);
  on_timeline_failure_ = std::move(on_failure);
}

void WriteLedger::KeepSummary() {
  summary_.emplace(platform::WallClockTicks(), host_.Game().DayNumber());
}

void WriteLedger::Record(std::string_view writer, std::int32_t day) {
  DayWrite write{platform::WallClockTicks(), std::string(writer), day};
  if (timeline_) timeline_->Append(write);
  if (summary_) summary_->Record(write);
  if (in_tick_) {
    tick_.push_back(std::move(write));
  } else {
    Flush();
  }
}

void WriteLedger::WarnOfOverwrites() {
  for (const std::string& warning : conflicts_.Check(tick_)) host_.Log().warn("{}", warning);
}

void WriteLedger::Flush() {
  // Skips the flush when no timeline is kept or nothing waits in it.
  if (!timeline_ || !timeline_->HasPending()) return;
  const std::string error = timeline_->Flush();
  if (error.empty()) return;
  // Kept until Finish, which returns false after an earlier failure even if Close succeeds.
  timeline_failed_ = true;
  host_.Log().error("--timeline: {}", error);
  if (on_timeline_failure_) on_timeline_failure_();
}

bool WriteLedger::Finish(std::vector<std::string>& summary) {
  // Filled in before the timeline is closed, so the caller gets the summary even when the result
  // is false.
  if (summary_) summary = summary_->Lines(platform::WallClockTicks());
  if (!timeline_) return true;
  const std::string error = timeline_->Close();
  if (!error.empty()) host_.Log().error("--timeline: {}", error);
  return error.empty() && !timeline_failed_;
}

}  // namespace devserver
