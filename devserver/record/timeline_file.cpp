#include "devserver/record/timeline_file.h"

#include "devserver/text/local_time_text.h"

namespace devserver::record {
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

TimelineFile::TimelineFile(const std::string& path, const KeptFiles& kept)
    : out_(path, OutputKind::kTimeline, kept) {
  out_.Queue(std::string(kTimelineHeader) + "\n");
}

void TimelineFile::Append(const DayWrite& write) {
  out_.Queue(text::FormatLocalTimestamp(write.ticks) + text::FormatUtcOffset(write.ticks) + ',' +
             CsvField(write.writer) + ',' + std::to_string(write.day) + '\n');
}

}  // namespace devserver::record
