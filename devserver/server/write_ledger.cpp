/*
 * Stamps each write with the wall clock and passes it to the timeline and the summary, where kept.
 * Between BeginTick and EndTick it is also collected for the conflict check; a write outside a
 * tick skips that check.
 */
#include "devserver/server/write_ledger.h"

#include "platform/wall_clock.h"

namespace devserver {

void WriteLedger::KeepSummary() {
  summary_.emplace(platform::WallClockTicks(), host_.Game().DayNumber());
}

void WriteLedger::BeginTick() {
  in_tick_ = true;
  tick_.clear();
}

void WriteLedger::Record(std::string_view writer, std::int32_t day) {
  DayWrite write{platform::WallClockTicks(), std::string(writer), day};
  if (timeline_) timeline_->Append(write);
  if (summary_) summary_->Record(write);
  // Last of the three, since the move leaves `write` without its contents.
  if (in_tick_) tick_.push_back(std::move(write));
}

void WriteLedger::EndTick() {
  in_tick_ = false;
  for (const std::string& warning : conflicts_.Check(tick_)) host_.Log().warn("{}", warning);
}

std::vector<std::string> WriteLedger::Finish() {
  if (timeline_) timeline_->Close();
  return summary_ ? summary_->Lines(platform::WallClockTicks()) : std::vector<std::string>{};
}

}  // namespace devserver
