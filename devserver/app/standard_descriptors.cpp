#include "devserver/app/standard_descriptors.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace devserver::app {

void OpenMissingStandardDescriptors() {
#if !defined(_WIN32)
  // In ascending order, the lower numbers are open already: open returns the lowest free
  // number, the one that is missing.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) close(opened);
  }
#endif
}

void IgnoreBrokenPipes() {
#if !defined(_WIN32)
  signal(SIGPIPE, SIG_IGN);
#endif
}

void IgnoreFileSizeLimit() {
#if !defined(_WIN32)
  signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace devserver::app
