#include "standin/plugin_loader.h"

#include "crt/attach_report.h"
#include "elf_whole.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace standin {
namespace {

std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

// The file's bytes as they are when it is opened, in a new anonymous file, checked whole: its
// descriptor, or -1 with the reason in `error`. Only a regular file is read, and no more of it
// than its size at the open: a device (/dev/zero) would copy without end and a FIFO would
// wait for a writer. A file rewritten during the copy makes a copy that is refused here or by
// the system loader; it never changes under the loaded library.
int CopyOf(const std::string& path, std::string& error) {
  const int source = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (source < 0) {
    error = Reason("cannot open " + path);
    return -1;
  }
  struct stat status {};
  if (fstat(source, &status) != 0 || !S_ISREG(status.st_mode)) {
    error = S_ISDIR(status.st_mode) ? "it is a directory"
                                    : "not a regular file (a FIFO, a socket or a device)";
    close(source);
    return -1;
  }
  const int copy = memfd_create("horolane-plugin", MFD_CLOEXEC);
  if (copy < 0) {
    error = Reason("cannot make a private copy of " + path);
    close(source);
    return -1;
  }
  // In the kernel, without a round trip of the bytes through this process.
  const auto size = static_cast<std::uint64_t>(status.st_size);
  std::uint64_t copied = 0;
  while (copied < size) {
    const ssize_t sent =
        sendfile(copy, source, nullptr, std::min<std::uint64_t>(size - copied, 1 << 20));
    if (sent < 0 && errno == EINTR) continue;
    if (sent == 0) break;  // the file shrank since it was opened: the check below says so
    if (sent < 0) {
      error = Reason("cannot copy " + path);
      close(source);
      close(copy);
      return -1;
    }
    copied += static_cast<std::uint64_t>(sent);
  }
  close(source);
  if (const std::string damage = ElfDamage(copy, copied); !damage.empty()) {
    error = damage;
    close(copy);
    return -1;
  }
  return copy;
}

// The system loader's message names the copy; the administrator knows the file by its path.
std::string NamingThePath(std::string message, const std::string& copy_name,
                          const std::string& path) {
  for (std::size_t at = message.find(copy_name); at != std::string::npos;
       at = message.find(copy_name, at + path.size())) {
    message.replace(at, copy_name.size(), path);
  }
  return message;
}

}  // namespace

std::string PluginLoader::Prepare(const std::string& path) {
  DropPrepared();
  std::string error;
  prepared_fd_ = CopyOf(path, error);
  if (prepared_fd_ >= 0) prepared_path_ = path;
  return error;
}

void PluginLoader::DropPrepared() {
  if (prepared_fd_ >= 0) close(prepared_fd_);
  prepared_fd_ = -1;
  prepared_path_.clear();
}

LoadOutcome PluginLoader::Load(const std::string& path) {
  if (handle_ != nullptr) return {false, "a plugin is already loaded: " + path_, ""};
  if (prepared_fd_ < 0 || prepared_path_ != path) {
    if (std::string error = Prepare(path); !error.empty()) return {false, std::move(error), ""};
  }
  const int copy = std::exchange(prepared_fd_, -1);
  prepared_path_.clear();
  // Each load's copy has a descriptor of its own, so the system loader never takes it for a
  // library it already holds.
  const std::string name = "/proc/self/fd/" + std::to_string(copy);
  platform::TakeAttachFailure();
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    close(copy);
    return {false, reason != nullptr ? NamingThePath(reason, name, path) : "cannot load " + path,
            ""};
  }
  mapped_name_ = name;
  if (auto failure = platform::TakeAttachFailure()) {
    // As a failed LoadLibrary: the library goes again, and its detach runs.
    dlclose(handle);
    platform::TakeAttachFailure();
    close(copy);
    return {false, std::move(failure->message), std::move(failure->type)};
  }
  handle_ = handle;
  path_ = path;
  copy_fd_ = copy;
  return {true, "", ""};
}

std::string PluginLoader::Unload() {
  if (handle_ == nullptr) return "";
  dlclose(std::exchange(handle_, nullptr));
  auto failure = platform::TakeAttachFailure();
  // The copy's last reference once the library is unmapped: the file is gone with it.
  close(std::exchange(copy_fd_, -1));
  return failure ? failure->message : "";
}

bool PluginLoader::LastLibraryMapped() const {
  if (mapped_name_.empty()) return false;
  // By the name it was loaded under, which the system loader matches without opening a file.
  void* handle = dlopen(mapped_name_.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

}  // namespace standin
