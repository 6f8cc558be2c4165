#pragma once

#include "devserver/sim/day_write.h"

#include <fstream>
#include <string>
#include <string_view>

namespace devserver {

// The file's first line, by which a file that is a timeline is known.
inline constexpr std::string_view kTimelineHeader = "local_time,writer,day_number";

// Every write as a CSV row (simulated local time, writer, value), for plotting; written as the
// writes come, so that a long run keeps nothing in memory.
class TimelineFile {
 public:
  // Throws std::runtime_error when the file cannot be written.
  explicit TimelineFile(const std::string& path);

  void Append(const DayWrite& write);
  // False when some of it could not be written.
  bool Close();

 private:
  std::ofstream out_;
};

}  // namespace devserver
