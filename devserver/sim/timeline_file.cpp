#include "devserver/sim/timeline_file.h"

#include "devserver/text/local_time_text.h"

#include <stdexcept>

namespace devserver {
namespace {

// RFC 4180: a field with a comma, a quote or a line break is quoted, its quotes doubled.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

}  // namespace

TimelineFile::TimelineFile(const std::string& path) : out_(path, std::ios::trunc) {
  out_ << kTimelineHeader << '\n';
  if (!out_) throw std::runtime_error("cannot write " + path);
}

void TimelineFile::Append(const DayWrite& write) {
  out_ << FormatLocalTimestamp(write.ticks) << FormatUtcOffset(write.ticks) << ','
       << CsvField(write.writer) << ',' << write.day << '\n';
}

bool TimelineFile::Close() {
  out_.close();
  return static_cast<bool>(out_);
}

}  // namespace devserver
