#include "devserver/record/output_file.h"

#include "devserver/record/timeline_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <sstream>
#endif

namespace devserver::record {
namespace {

namespace fs = std::filesystem;

// The opening of the chart's root element as RenderChart writes it: an SVG from elsewhere
// does not start so.
constexpr std::string_view kChartOpening = R"(<svg xmlns="http://www.w3.org/2000/svg" width=")";
constexpr std::string_view kChartFont = R"(font-family="DejaVu Sans, Verdana, sans-serif")";

std::string Reason(int error) { return std::strerror(error); }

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

#if !defined(_WIN32)
// Whether `path` is the file (or FIFO, or terminal) that descriptor `fd` writes to.
bool IsDescriptorsFile(const std::string& path, int fd) {
  struct stat of_path {};
  struct stat of_fd {};
  if (stat(path.c_str(), &of_path) != 0 || fstat(fd, &of_fd) != 0) return false;
  // /dev/null mixes nothing.
  if (S_ISCHR(of_fd.st_mode) && isatty(fd) == 0) return false;
  return of_path.st_dev == of_fd.st_dev && of_path.st_ino == of_fd.st_ino;
}

// The process that holds the lock on `fd`'s file, from the kernel's table of locks; 0 when
// it cannot be told.
long LockHolder(int fd) {
  struct stat of_fd {};
  if (fstat(fd, &of_fd) != 0) return 0;
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    if (line.find("->") != std::string::npos) continue;  // a waiter, not the holder
    std::istringstream fields(line);
    std::string number, type, advisory, access, file;
    long pid = 0;
    if (!(fields >> number >> type >> advisory >> access >> pid >> file)) continue;
    unsigned major_number = 0, minor_number = 0;
    unsigned long long inode = 0;
    // The device's numbers in hex, with leading zeros ("00:2d:1234").
    if (std::sscanf(file.c_str(), "%x:%x:%llu", &major_number, &minor_number, &inode) != 3) {
      continue;
    }
    if (major_number == major(of_fd.st_dev) && minor_number == minor(of_fd.st_dev) &&
        inode == of_fd.st_ino) {
      return pid;
    }
  }
  return 0;
}

// Takes the lock on `fd` or throws, naming the process that has it.
void Lock(int fd, const std::string& path) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return;
  const int error = errno;
  if (error != EWOULDBLOCK) {
    throw std::runtime_error("cannot lock " + path + ": " + Reason(error));
  }
  const long holder = LockHolder(fd);
  throw std::runtime_error(
      path + " is being written by " +
      (holder > 0 ? "process " + std::to_string(holder) : std::string("another process")) +
      " (another horolane-devserver?): it is left to it");
}
#endif

int OpenForWriting(const std::string& path, bool fifo) {
#if defined(_WIN32)
  (void)fifo;
  return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
  // A FIFO without a reader refuses at once (ENXIO) rather than wait for one.
  if (fifo) return open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  return open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
#endif
}

int CloseFile(int fd) {
#if defined(_WIN32)
  return _close(fd);
#else
  return close(fd);
#endif
}

int Truncate(int fd, std::int64_t size) {
#if defined(_WIN32)
  return _chsize_s(fd, size);
#else
  return ftruncate(fd, static_cast<off_t>(size));
#endif
}

// Bytes written, or -1 with errno; 0 when a descriptor that does not block takes nothing now.
long long WriteSome(int fd, std::string_view text) {
#if defined(_WIN32)
  return _write(fd, text.data(), static_cast<unsigned>(text.size()));
#else
  for (;;) {
    const ssize_t wrote = write(fd, text.data(), text.size());
    if (wrote >= 0) return wrote;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
#endif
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

std::string TemporaryPathFor(const std::string& path) {
  const fs::path target(path);
  return (target.parent_path() / ("." + target.filename().string() + ".partial")).string();
}

}  // namespace

std::string OutputProblem(const std::string& path, OutputKind kind, const KeptFiles& kept) {
  if (SameFile(path, kept.config)) return path + " is the plugin's configuration file";
  if (SameFile(path, kept.plugin)) return path + " is the plugin's library";
#if !defined(_WIN32)
  if (IsDescriptorsFile(path, STDOUT_FILENO)) {
    return path +
           " is where standard output goes: the log's lines and the rows would be "
           "cut into one another (write the log elsewhere, or the rows to a file)";
  }
  if (IsDescriptorsFile(path, STDERR_FILENO)) {
    return path +
           " is where standard error goes: its lines and the rows would be cut into "
           "one another";
  }
#endif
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
    if (fifo && errno == ENXIO) {
      throw std::runtime_error("cannot write " + path +
                               ": a FIFO that nobody reads (start its reader first)");
    }
    throw std::runtime_error("cannot write " + path + ": " + Reason(errno));
  }
  regular_ = fs::is_regular_file(fs::status(path, ignored));
#if !defined(_WIN32)
  try {
    if (regular_) Lock(fd_, path);
  } catch (...) {
    CloseFile(fd_);
    fd_ = -1;
    throw;
  }
#endif
  // Only now, with the lock held, is an earlier run's content let go.
  if (regular_ && Truncate(fd_, 0) != 0) {
    const int error = errno;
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
    errno = 0;
    const std::string_view rest = std::string_view(pending_).substr(done);
    const long long wrote = WriteSome(fd_, regular_ ? rest : AtomicRows(rest));
    if (wrote < 0 || (wrote == 0 && regular_)) {
      const int error = errno != 0 ? errno : EIO;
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
  if (fd_ >= 0 && CloseFile(fd_) != 0 && error.empty() && !failed_) error = Failed(errno);
  fd_ = -1;
  return error;
}

std::string LiveOutput::Failed(int error) {
  failed_ = true;
  pending_.clear();
  return "cannot write " + path_ + ": " + Reason(error);
}

WholeOutput::WholeOutput(const std::string& path, OutputKind kind, const KeptFiles& kept)
    : path_(path), temporary_(TemporaryPathFor(path)) {
  if (const std::string problem = OutputProblem(path, kind, kept); !problem.empty()) {
    throw std::runtime_error(problem);
  }
  fd_ = OpenForWriting(temporary_, false);
  if (fd_ < 0) throw std::runtime_error("cannot write " + path + ": " + Reason(errno));
#if !defined(_WIN32)
  try {
    Lock(fd_, path);
  } catch (...) {
    CloseFile(fd_);
    fd_ = -1;
    throw;
  }
#endif
  // What a killed run left behind goes now.
  if (Truncate(fd_, 0) != 0) {
    const int error = errno;
    CloseFile(fd_);
    fd_ = -1;
    fs::remove(temporary_);
    throw std::runtime_error("cannot write " + path + ": " + Reason(error));
  }
}

WholeOutput::~WholeOutput() {
  if (fd_ < 0) return;
  std::error_code ignored;
  fs::remove(temporary_, ignored);
  CloseFile(fd_);
}

std::string WholeOutput::Commit(std::string_view content) {
  if (fd_ < 0) return "cannot write " + path_ + ": already written";
  int error = 0;
  std::size_t done = 0;
  while (done < content.size() && error == 0) {
    errno = 0;
    const long long wrote = WriteSome(fd_, content.substr(done));
    if (wrote <= 0) error = errno != 0 ? errno : EIO;
    if (wrote > 0) done += static_cast<std::size_t>(wrote);
  }
#if !defined(_WIN32)
  // Renamed before its blocks are on the disk, a crash could leave an empty file in place.
  if (error == 0 && fsync(fd_) != 0) error = errno;
#endif
  std::error_code renamed;
  if (error == 0) {
    fs::rename(temporary_, path_, renamed);
    if (renamed) error = renamed.value();
  }
  if (error != 0) fs::remove(temporary_, renamed);
  // The lock goes with the descriptor, after the rename: a second server never sees the
  // temporary file unlocked while it is still ours.
  CloseFile(fd_);
  fd_ = -1;
  if (error == 0) return {};
  return "cannot write " + path_ + ": " + Reason(error) + "; the previous file, if any, is kept";
}

}  // namespace devserver::record
