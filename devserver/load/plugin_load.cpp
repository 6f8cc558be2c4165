/*
 * Loads the plugin through the host, then sorts the outcome: a library without a known id is
 * unloaded and reported as a failure, and a raising attach leads to a look at the configuration
 * file. OpenFailure makes that look by opening the file itself, after the load has failed.
 */
#include "devserver/load/plugin_load.h"

#include "devserver/load/plugin_identity.h"

#include "standin/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#if !defined(_WIN32)
#include <unistd.h>
#else
#include <io.h>
#endif

#include <cerrno>
#include <cstring>

namespace devserver::load {

std::string OpenFailure(const std::string& path) {
#if defined(_WIN32)
  const int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY);
#else
  // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
#endif
  if (fd < 0) return std::strerror(errno);
  // On POSIX a directory opens for reading without an error, so only its mode tells it from a
  // file; when fstat fails, the path counts as openable.
  struct stat status {};
  const bool directory = fstat(fd, &status) == 0 && (status.st_mode & S_IFMT) == S_IFDIR;
#if defined(_WIN32)
  _close(fd);
#else
  close(fd);
#endif
  return directory ? std::strerror(EISDIR) : "";
}

standin::LoadOutcome LoadPluginInto(standin::Host& host, const std::string& plugin_path,
                                    const std::string& config_path) {
  standin::LoadOutcome outcome = host.LoadPlugin(plugin_path);
  if (outcome.loaded && !RegisteredThePlugin(host)) {
    host.UnloadPlugin();
    outcome = {false, std::string(kNotThePlugin), ""};
    host.Log().error("{} {}", standin::ValidUtf8(plugin_path), outcome.error);
    return outcome;
  }
  // Only a raising attach read the configuration; a library that could not be mapped did not.
  if (outcome.loaded || outcome.error_type.empty()) return outcome;
  const std::string reason = OpenFailure(config_path);
  // An empty reason means the file opens now, so the log only names it.
  if (reason.empty()) {
    host.Log().error("the plugin's configuration file: {}", standin::ValidUtf8(config_path));
  } else {
    host.Log().error("the plugin's configuration file {} cannot be opened: {}",
                     standin::ValidUtf8(config_path), reason);
  }
  return outcome;
}

}  // namespace devserver::load
