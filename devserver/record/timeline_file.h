#pragma once

#include "devserver/record/day_write.h"
#include "devserver/text/local_stamps.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace devserver::record {

// The file's first line, by which a file that is a timeline is known.
inline constexpr std::string_view kTimelineHeader = "local_time,writer,day_number";

// Every write as a CSV row (simulated local time, writer, value), for plotting. Rows wait in
// memory only until the next Flush, which the ledger calls at every tick, so that a reader of
// the file sees each row within a tick and a long run keeps nothing in memory. The file holds
// whole rows only: a flush that fails part way cuts it back to its last whole row.
class TimelineFile {
 public:
  // Throws std::runtime_error ("cannot write PATH: REASON") when the file cannot be opened.
  explicit TimelineFile(const std::string& path);
  TimelineFile(const TimelineFile&) = delete;
  TimelineFile& operator=(const TimelineFile&) = delete;
  ~TimelineFile();

  void Append(const DayWrite& write);
  bool HasPending() const { return !pending_.empty(); }
  // Writes the header and rows not yet written: empty, or "cannot write PATH: REASON" with the
  // operating system's reason. After a failure nothing more is written.
  std::string Flush();
  // Flushes and closes the file; as Flush.
  std::string Close();

 private:
  std::string Failed(int error);

  std::string path_;
  std::FILE* file_ = nullptr;
  std::string pending_;
  text::LocalStamps stamps_;
  long written_ = 0;  // bytes of whole rows in the file
  bool failed_ = false;
};

}  // namespace devserver::record
