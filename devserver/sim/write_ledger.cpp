#include "devserver/sim/write_ledger.h"

#include "platform/wall_clock.h"

namespace devserver {

void WriteLedger::KeepSummary() {
  summary_.emplace(platform::WallClockTicks(), host_.Game().DayNumber());
}

void WriteLedger::Record(std::string_view writer, std::int32_t day) {
  DayWrite write{platform::WallClockTicks(), std::string(writer), day};
  if (timeline_) timeline_->Append(write);
  if (summary_) summary_->Record(write);
  if (in_tick_) tick_.push_back(std::move(write));
}

void WriteLedger::WarnOfOverwrites() {
  for (const std::string& warning : conflicts_.Check(tick_)) host_.Log().warn("{}", warning);
}

bool WriteLedger::Finish(std::vector<std::string>& summary) {
  if (summary_) summary = summary_->Lines(platform::WallClockTicks());
  if (!timeline_ || timeline_->Close()) return true;
  host_.Log().error("--timeline: the file could not be written whole");
  return false;
}

}  // namespace devserver
