#include "devserver/record/timeline_file.h"

namespace devserver::record {
namespace {

// RFC 4180: a field with a comma, a quote or a line break is quoted, its quotes doubled.
void AppendCsvField(std::string& out, const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
}

}  // namespace

TimelineFile::TimelineFile(const std::string& path, const KeptFiles& kept)
    : out_(path, OutputKind::kTimeline, kept) {
  out_.Queue(std::string(kTimelineHeader) + "\n");
}

void TimelineFile::Append(const DayWrite& write) {
  // One buffer for every row: a long simulation appends millions of them.
  row_.clear();
  stamps_.AppendTo(row_, write.ticks);
  row_ += ',';
  AppendCsvField(row_, write.writer);
  row_ += ',';
  row_ += std::to_string(write.day);
  row_ += '\n';
  out_.Queue(row_);
}

}  // namespace devserver::record
