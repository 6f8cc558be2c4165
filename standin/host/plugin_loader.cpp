#include "standin/plugin_loader.h"

#include "crt/attach_report.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace standin {
namespace {

std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

// The file's bytes as they are now, in a new anonymous file: its descriptor, or -1 with the
// reason in `error`. A file rewritten during the copy makes a copy that may not load, which
// the system loader then refuses; it never changes under the loaded library.
int CopyOf(const std::string& path, std::string& error) {
  const int source = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) {
    error = Reason("cannot open " + path);
    return -1;
  }
  const int copy = memfd_create("horolane-plugin", MFD_CLOEXEC);
  if (copy < 0) {
    error = Reason("cannot make a private copy of " + path);
    close(source);
    return -1;
  }
  // In the kernel, without a round trip of the bytes through this process.
  for (;;) {
    const ssize_t sent = sendfile(copy, source, nullptr, 1 << 20);
    if (sent < 0 && errno == EINTR) continue;
    if (sent == 0) break;
    if (sent < 0) {
      error = Reason("cannot copy " + path);
      close(source);
      close(copy);
      return -1;
    }
  }
  close(source);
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

LoadOutcome PluginLoader::Load(const std::string& path) {
  if (handle_ != nullptr) return {false, "a plugin is already loaded: " + path_, ""};
  std::string error;
  const int copy = CopyOf(path, error);
  if (copy < 0) return {false, error, ""};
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
