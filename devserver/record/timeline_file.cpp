#include "devserver/record/timeline_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#if !defined(_WIN32)
#include <unistd.h>
#endif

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

TimelineFile::TimelineFile(const std::string& path)
    : path_(path),
      file_(std::fopen(path.c_str(), "wb")),
      pending_(std::string(kTimelineHeader) + "\n") {
  if (file_ == nullptr) throw std::runtime_error(Failed(errno));
  // Unbuffered: the rows go out whole at each flush, never in pieces of a buffer's size.
  std::setvbuf(file_, nullptr, _IONBF, 0);
}

TimelineFile::~TimelineFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void TimelineFile::Append(const DayWrite& write) {
  if (failed_) return;
  stamps_.AppendTo(pending_, write.ticks);
  pending_ += ',';
  AppendCsvField(pending_, write.writer);
  pending_ += ',';
  pending_ += std::to_string(write.day);
  pending_ += '\n';
}

std::string TimelineFile::Flush() {
  if (failed_ || pending_.empty() || file_ == nullptr) return {};
  errno = 0;
  const std::size_t wrote = std::fwrite(pending_.data(), 1, pending_.size(), file_);
  if (wrote != pending_.size()) {
    const int error = errno != 0 ? errno : EIO;
#if !defined(_WIN32)
    // A file cut in the middle of a row would read as a row that was never written; a device
    // such as /dev/full cannot be cut back, and took nothing.
    if (wrote > 0) {
      [[maybe_unused]] const int ignored = ftruncate(fileno(file_), written_);
    }
#endif
    return Failed(error);
  }
  written_ += static_cast<long>(wrote);
  pending_.clear();
  return {};
}

std::string TimelineFile::Close() {
  std::string error = Flush();
  if (file_ != nullptr && std::fclose(file_) != 0 && error.empty() && !failed_) {
    error = Failed(errno);
  }
  file_ = nullptr;
  return error;
}

std::string TimelineFile::Failed(int error) {
  failed_ = true;
  pending_.clear();
  return "cannot write " + path_ + ": " + std::strerror(error);
}

}  // namespace devserver::record
