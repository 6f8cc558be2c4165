#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The system calls under the files the server writes, one set per system, each failure told in
// the system's own words: strerror's on Linux, FormatMessage's on Windows (whose C runtime
// would fold most of them into "Input/output error").
namespace devserver::record::output_system {

// The error of the call that just failed: errno, or GetLastError() on Windows.
int LastError();
// The system's text for `error`.
std::string Reason(int error);
// The error a write that took nothing stands for.
int WriteFault();
// Whether `error` is a FIFO's open that found no reader.
bool IsNoReader(int error);

// Whether `path` is the file that standard output (`stream` 1) or standard error (2) writes
// to: rows written there too would be cut into the log's lines. A terminal, a console, a pipe
// and the null device mix nothing.
bool IsStandardStreamsFile(const std::string& path, int stream);

// A descriptor open for writing, created if need be, or -1 (LastError). A FIFO is opened so
// that writes never block. On Windows the file may be renamed while it is open, so that its
// lock can be held across the rename that puts it in place.
int OpenForWriting(const std::string& path, bool fifo);
int CloseFile(int fd);
int Truncate(int fd, std::int64_t size);
// Bytes written, or -1 (LastError); 0 when a descriptor that does not block takes nothing now.
long long WriteSome(int fd, std::string_view text);
// The file's blocks on the disk: 0, or the error.
int Sync(int fd);
// Puts `temporary` in place of `target`, replacing it whole: 0, or the error.
int ReplaceWith(const std::string& temporary, const std::string& target);

// Takes the lock on `fd`'s file, which a second server's Lock then refuses, or throws
// std::runtime_error naming `path` and the process that has it where the system can tell.
// The lock never stands in the way of writing the file's content, and goes with the
// descriptor.
void Lock(int fd, const std::string& path);

// The message of a lock that another process holds: `holder` is its id, or 0 when the system
// cannot tell.
inline std::string HeldBy(const std::string& path, long holder) {
  return path + " is being written by " +
         (holder > 0 ? "process " + std::to_string(holder) : std::string("another process")) +
         " (another horolane-devserver?): it is left to it";
}

}  // namespace devserver::record::output_system
