#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace devserver::record {

// What a file the server writes holds, by which an existing file is known to be one of them
// and so safe to write anew.
enum class OutputKind {
  kTimeline,  // CSV whose first line is the timeline's header
  kChart,     // an SVG as the server draws it
};

// Files no output is ever written over, whatever they hold.
struct KeptFiles {
  std::string config;  // the plugin's configuration
  std::string plugin;  // the plugin's library
};

// Why `path` must not be written as `kind`, or empty when it may: never a kept file, nor the
// file standard output or standard error goes to (their lines would be cut into one another),
// nor an existing file of another kind. A chart is replaced whole, by a rename, so it must be a
// regular file or none yet. Every reason names the path.
std::string OutputProblem(const std::string& path, OutputKind kind, const KeptFiles& kept);

// An output written as the run goes: a timeline. The file is locked for as long as this
// lives, so that a second server given the same path refuses before it has changed a byte
// of it. A FIFO is opened and written without blocking: what its reader has not taken waits
// in a bounded queue, and whole rows that find no room are dropped and counted, so that a
// reader that stops never holds up the game.
class LiveOutput {
 public:
  // Throws std::runtime_error with a message that names the path and the reason.
  LiveOutput(const std::string& path, OutputKind kind, const KeptFiles& kept);
  LiveOutput(const LiveOutput&) = delete;
  LiveOutput& operator=(const LiveOutput&) = delete;
  ~LiveOutput();

  // Queues `rows` (whole rows only); false when they were dropped for want of room.
  bool Queue(std::string_view rows);
  bool HasPending() const { return !pending_.empty(); }
  // Writes what is queued, as far as the output takes it: empty, or "cannot write PATH:
  // REASON". After a failure nothing more is written. A regular file that took part of the
  // rows is cut back to its last whole row.
  std::string Flush();
  // Flushes and closes; as Flush.
  std::string Close();
  // Rows dropped so far because a FIFO's reader did not keep up.
  std::uint64_t Dropped() const { return dropped_; }
  const std::string& Path() const { return path_; }

 private:
  std::string Failed(int error);

  std::string path_;
  int fd_ = -1;
  bool regular_ = false;
  std::string pending_;
  std::int64_t written_ = 0;  // bytes of whole rows in a regular file
  std::uint64_t dropped_ = 0;
  bool failed_ = false;
};

// An output written once, whole, at the end: a chart. It is written to a temporary file beside
// the path and renamed over it only once complete, so that a run that fails or is killed
// leaves the previous file as it was. A path that is a symbolic link is written through: the
// temporary file lies beside the link's target and replaces it, and the link stays. The
// temporary file is locked from the start, so that a second server given the same path
// refuses at once.
class WholeOutput {
 public:
  // Throws std::runtime_error with a message that names the path and the reason.
  WholeOutput(const std::string& path, OutputKind kind, const KeptFiles& kept);
  WholeOutput(const WholeOutput&) = delete;
  WholeOutput& operator=(const WholeOutput&) = delete;
  // Removes the temporary file unless it was committed.
  ~WholeOutput();

  // Writes `content` and puts it in place: empty, or a message that names the path, the
  // system's reason and that the previous file is kept.
  std::string Commit(std::string_view content);
  const std::string& Path() const { return path_; }
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  // Closes both descriptors and removes the temporary file.
  void Abandon();

  std::string path_;
  std::string target_;  // the file put in place: the path, or its link's target
  std::string temporary_;
  int fd_ = -1;       // written
  int lock_fd_ = -1;  // holds the lock until the file is in place
};

// Most a FIFO's reader may fall behind before rows are dropped.
inline constexpr std::size_t kMaxLiveQueue = 1024 * 1024;

}  // namespace devserver::record
