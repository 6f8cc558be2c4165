/*
 * Carries out the output classes' file operations with POSIX calls. Where a call returns -1 its
 * cause stays in errno, so LastError has to be read before anything else can change it; Sync and
 * ReplaceWith return the error itself. Lock relies on flock and, when refused, looks up the holder
 * in /proc/locks.
 */
#include "devserver/record/output_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace devserver::record::output_system {
namespace {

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
    // "00:2d:1234" gives major 0, minor 45 and inode 1234, the inode being decimal. The device
    // must match too, since inode numbers repeat across filesystems.
    if (major_number == major(of_fd.st_dev) && minor_number == minor(of_fd.st_dev) &&
        inode == of_fd.st_ino) {
      return pid;
    }
  }
  return 0;
}

}  // namespace

bool IsStandardStreamsFile(const std::string& path, int stream) {
  const int fd = stream == 2 ? STDERR_FILENO : STDOUT_FILENO;
  struct stat of_path {};
  struct stat of_fd {};
  // A path that does not exist yet cannot be the stream's file.
  if (stat(path.c_str(), &of_path) != 0 || fstat(fd, &of_fd) != 0) return false;
  // /dev/null mixes nothing.
  if (S_ISCHR(of_fd.st_mode) && isatty(fd) == 0) return false;
  return of_path.st_dev == of_fd.st_dev && of_path.st_ino == of_fd.st_ino;
}

int LastError() { return errno; }

std::string Reason(int error) { return std::strerror(error); }

int WriteFault() { return EIO; }

bool IsNoReader(int error) { return error == ENXIO; }

int OpenForWriting(const std::string& path, bool fifo) {
  // A FIFO without a reader refuses at once (ENXIO) rather than wait for one.
  if (fifo) return open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  // No O_TRUNC: the file may belong to another server, so callers empty it only once Lock has
  // succeeded.
  return open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
}

int CloseFile(int fd) { return close(fd); }

int Truncate(int fd, std::int64_t size) { return ftruncate(fd, static_cast<off_t>(size)); }

long long WriteSome(int fd, std::string_view text) {
  for (;;) {
    const ssize_t wrote = write(fd, text.data(), text.size());
    if (wrote >= 0) return wrote;
    // A signal came before any byte was written, so the same write is repeated.
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

int Sync(int fd) { return fsync(fd) == 0 ? 0 : errno; }

// rename swaps the name in one step but cannot cross filesystems, hence a temporary file in the
// target's own directory.
int ReplaceWith(const std::string& temporary, const std::string& target) {
  return std::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
}

void Lock(int fd, const std::string& path) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return;
  // Kept at once, as building the message could overwrite errno.
  const int error = errno;
  if (error != EWOULDBLOCK) {
    throw std::runtime_error("cannot lock " + path + ": " + Reason(error));
  }
  throw std::runtime_error(HeldBy(path, LockHolder(fd)));
}

}  // namespace devserver::record::output_system
