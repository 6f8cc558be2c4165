#include "devserver/record/output_file.h"

#include "devserver/record/timeline_file.h"

#include "devserver/record/output_system.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace devserver::record {
namespace {

namespace fs = std::filesystem;

// The opening of the chart's root element as RenderChart writes it: an SVG from elsewhere
// does not start so.
constexpr std::string_view kChartOpening = R"(<svg xmlns="http://www.w3.org/2000/svg" width=")";
constexpr std::string_view kChartFont = R"(font-family="DejaVu Sans, Verdana, sans-serif")";

using output_system::CloseFile;
using output_system::LastError;
using output_system::OpenForWriting;
using output_system::Reason;
using output_system::Truncate;
using output_system::WriteSome;

// Only the first line: the file may be large, or not text.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string first(512, '\0');
  in.read(first.data(), static_cast<std::streamsize>(first.size()));
  first.resize(static_cast<std::size_t>(in.gcount()));
  if (const auto end = first.find('\n'); end != std::string::npos) first.resize(end);
  if (!first.empty() && first.back() == '\r') first.pop_back();
  return first;
}

bool IsOfKind(const std::string& path, OutputKind kind) {
  const std::string first = FirstLine(path);
  if (kind == OutputKind::kTimeline) return first == kTimelineHeader;
  return first.starts_with(kChartOpening) && first.find(kChartFont) != std::string::npos;
}

const char* KindName(OutputKind kind) {
  return kind == OutputKind::kTimeline ? "a timeline" : "a chart this server drew";
}

std::string KindSign(OutputKind kind) {
  if (kind == OutputKind::kTimeline) {
    return "its first line is not \"" + std::string(kTimelineHeader) + "\"";
  }
  return "it is not an SVG this server wrote";
}

bool SameFile(const std::string& path, const std::string& other) {
  std::error_code error;
  return !other.empty() && fs::equivalent(path, other, error) && !error;
}

// The whole rows at the head of `rows` that a pipe takes in one piece or not at all, so that
// its reader never sees part of a row whose rest was dropped.
std::string_view AtomicRows(std::string_view rows) {
#if defined(_WIN32)
  return rows;
#else
  if (rows.size() <= PIPE_BUF) return rows;
  const std::size_t end = rows.rfind('\n', PIPE_BUF - 1);
  return end == std::string_view::npos ? rows.substr(0, PIPE_BUF) : rows.substr(0, end + 1);
#endif
}

// The file a path names, through any symbolic links: a chart replaces the link's target and
// keeps the link, as the timeline writes through it. A path that is no link names itself.
std::string LinkTarget(const std::string& path) {
  fs::path target(path);
  std::error_code error;
  // As many links as the system itself follows before it gives up.
  for (int hops = 0; fs::is_symlink(fs::symlink_status(target, error)); ++hops) {
    if (hops == 40) {
      throw std::runtime_error(
          "cannot write " + path + ": " +
          std::make_error_code(std::errc::too_many_symbolic_link_levels).message());
    }
    const fs::path next = fs::read_symlink(target, error);
    if (error) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target.string();
}

std::string TemporaryPathFor(const std::string& path) {
  const fs::path target(path);
  return (target.parent_path() / ("." + target.filename().string() + ".partial")).string();
}

}  // namespace

std::string OutputProblem(const std::string& path, OutputKind kind, const KeptFiles& kept) {
  if (SameFile(path, kept.config)) return path + " is the plugin's configuration file";
  if (SameFile(path, kept.plugin)) return path + " is the plugin's library";
  if (output_system::IsStandardStreamsFile(path, 1)) {
    return path +
           " is where standard output goes: the log's lines and the rows would be "
           "cut into one another (write the log elsewhere, or the rows to a file)";
  }
  if (output_system::IsStandardStreamsFile(path, 2)) {
    return path +
           " is where standard error goes: its lines and the rows would be cut into "
           "one another";
  }
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error || !fs::exists(status)) return "";
  if (!fs::is_regular_file(status)) {
    if (fs::is_directory(status)) return path + " is a directory";
    if (kind == OutputKind::kChart) {
      return path +
             " is not a regular file: a chart is written beside it and renamed into "
             "its place";
    }
    return "";  // a FIFO, a terminal, /dev/null: written as they go
  }
  if (fs::file_size(path, error) == 0 || error) return "";
  if (IsOfKind(path, kind)) return "";
  return path + " exists and is not " + KindName(kind) + " (" + KindSign(kind) +
         "): it is left as it is";
}

LiveOutput::LiveOutput(const std::string& path, OutputKind kind, const KeptFiles& kept)
    : path_(path) {
  if (const std::string problem = OutputProblem(path, kind, kept); !problem.empty()) {
    throw std::runtime_error(problem);
  }
  std::error_code ignored;
  const fs::file_status status = fs::status(path, ignored);
  const bool fifo = fs::is_fifo(status);
  fd_ = OpenForWriting(path, fifo);
  if (fd_ < 0) {
    const int error = LastError();
    if (fifo && output_system::IsNoReader(error)) {
      throw std::runtime_error("cannot write " + path +
                               ": a FIFO that nobody reads (start its reader first)");
    }
    throw std::runtime_error("cannot write " + path + ": " + Reason(error));
  }
  regular_ = fs::is_regular_file(fs::status(path, ignored));
  try {
    if (regular_) output_system::Lock(fd_, path);
  } catch (...) {
    CloseFile(fd_);
    fd_ = -1;
    throw;
  }
  // Only now, with the lock held, is an earlier run's content let go.
  if (regular_ && Truncate(fd_, 0) != 0) {
    const int error = LastError();
    CloseFile(fd_);
    fd_ = -1;
    throw std::runtime_error("cannot write " + path + ": " + Reason(error));
  }
}

LiveOutput::~LiveOutput() {
  if (fd_ >= 0) CloseFile(fd_);
}

bool LiveOutput::Queue(std::string_view rows) {
  if (failed_) return false;
  // A file takes what it is given, or fails; only a reader that lags can fill the queue.
  if (!regular_ && pending_.size() + rows.size() > kMaxLiveQueue) {
    dropped_ += static_cast<std::uint64_t>(std::count(rows.begin(), rows.end(), '\n'));
    return false;
  }
  pending_.append(rows);
  return true;
}

std::string LiveOutput::Flush() {
  if (failed_ || pending_.empty() || fd_ < 0) return {};
  std::size_t done = 0;
  while (done < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(done);
    const long long wrote = WriteSome(fd_, regular_ ? rest : AtomicRows(rest));
    if (wrote < 0 || (wrote == 0 && regular_)) {
      const int error = wrote < 0 ? LastError() : output_system::WriteFault();
      // A file cut in the middle of a row would read as a row that was never written; a
      // device such as /dev/full cannot be cut back, and took nothing.
      if (regular_ && done > 0) [[maybe_unused]]
        const int ignored = Truncate(fd_, written_);
      return Failed(error);
    }
    if (wrote == 0) break;  // the reader is behind: the rest waits for the next flush
    done += static_cast<std::size_t>(wrote);
  }
  if (regular_) written_ += static_cast<std::int64_t>(done);
  pending_.erase(0, done);
  return {};
}

std::string LiveOutput::Close() {
  std::string error = Flush();
  // What a reader had not taken by now it never will.
  dropped_ += static_cast<std::uint64_t>(std::count(pending_.begin(), pending_.end(), '\n'));
  pending_.clear();
  if (fd_ >= 0 && CloseFile(fd_) != 0 && error.empty() && !failed_) error = Failed(LastError());
  fd_ = -1;
  return error;
}

std::string LiveOutput::Failed(int error) {
  failed_ = true;
  pending_.clear();
  return "cannot write " + path_ + ": " + Reason(error);
}

WholeOutput::WholeOutput(const std::string& path, OutputKind kind, const KeptFiles& kept)
    : path_(path), target_(LinkTarget(path)), temporary_(TemporaryPathFor(target_)) {
  if (const std::string problem = OutputProblem(path, kind, kept); !problem.empty()) {
    throw std::runtime_error(problem);
  }
  // The lock is held on a descriptor of its own, so that the one written can be closed before
  // the rename, as Windows requires, while a second server still finds the file taken.
  lock_fd_ = OpenForWriting(temporary_, false);
  if (lock_fd_ < 0) throw std::runtime_error("cannot write " + path + ": " + Reason(LastError()));
  try {
    output_system::Lock(lock_fd_, path);
  } catch (...) {
    CloseFile(lock_fd_);
    lock_fd_ = -1;
    throw;
  }
  fd_ = OpenForWriting(temporary_, false);
  // What a killed run left behind goes now.
  if (fd_ < 0 || Truncate(fd_, 0) != 0) {
    const int error = LastError();
    Abandon();
    throw std::runtime_error("cannot write " + path + ": " + Reason(error));
  }
}

WholeOutput::~WholeOutput() { Abandon(); }

void WholeOutput::Abandon() {
  if (fd_ >= 0) CloseFile(fd_);
  fd_ = -1;
  if (lock_fd_ < 0) return;
  std::error_code ignored;
  fs::remove(temporary_, ignored);
  CloseFile(lock_fd_);
  lock_fd_ = -1;
}

std::string WholeOutput::Commit(std::string_view content) {
  if (fd_ < 0) return "cannot write " + path_ + ": already written";
  int error = 0;
  std::size_t done = 0;
  while (done < content.size() && error == 0) {
    const long long wrote = WriteSome(fd_, content.substr(done));
    if (wrote < 0) error = LastError();
    if (wrote == 0) error = output_system::WriteFault();
    if (wrote > 0) done += static_cast<std::size_t>(wrote);
  }
  // Renamed before its blocks are on the disk, a crash could leave an empty file in place.
  if (error == 0) error = output_system::Sync(fd_);
  if (CloseFile(fd_) != 0 && error == 0) error = LastError();
  fd_ = -1;
  if (error == 0) error = output_system::ReplaceWith(temporary_, target_);
  if (error != 0) {
    Abandon();
    return "cannot write " + path_ + ": " + Reason(error) + "; the previous file, if any, is kept";
  }
  // The lock goes only after the rename: a second server never finds the temporary file
  // unlocked while it is still ours.
  CloseFile(lock_fd_);
  lock_fd_ = -1;
  return {};
}

}  // namespace devserver::record
