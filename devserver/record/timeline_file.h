#pragma once

#include "devserver/record/day_write.h"
#include "devserver/record/output_file.h"
#include "devserver/text/local_stamps.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace devserver::record {

// The file's first line, by which a file that is a timeline is known.
inline constexpr std::string_view kTimelineHeader = "local_time,writer,day_number";

// Every write as a CSV row (simulated local time, writer, value), for plotting. Rows wait in
// memory only until the next Flush, which the ledger calls at every tick, so that a reader of
// the file sees each row within a tick and a long run keeps nothing in memory. The file is
// written as LiveOutput writes, in whole rows only.
class TimelineFile {
 public:
  // Throws std::runtime_error, naming the path, when the file must not or cannot be written.
  TimelineFile(const std::string& path, const KeptFiles& kept);

  void Append(const DayWrite& write);
  bool HasPending() const { return out_.HasPending(); }
  // Writes the header and rows not yet written: empty, or "cannot write PATH: REASON" with the
  // operating system's reason. After a failure nothing more is written.
  std::string Flush() { return out_.Flush(); }
  // Flushes and closes the file; as Flush.
  std::string Close() { return out_.Close(); }
  // Rows a FIFO's reader was too slow for.
  std::uint64_t Dropped() const { return out_.Dropped(); }

 private:
  LiveOutput out_;
  text::LocalStamps stamps_;
  std::string row_;  // the row being made, kept for its capacity
};

}  // namespace devserver::record
