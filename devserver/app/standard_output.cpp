#include "devserver/app/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace devserver::app {

bool IsOutputFailure(int error) { return error != 0 && error != EPIPE; }

std::string WriteStandardOutput(std::string_view text) {
#if defined(_WIN32)
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return {};
  }
  return IsOutputFailure(errno) ? std::strerror(errno) : "";
#else
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return IsOutputFailure(errno) ? std::strerror(errno) : "";
    done += static_cast<std::size_t>(wrote);
  }
  return {};
#endif
}

Failure OutputFailure(const std::string& reason) {
  return Failure(kCannotWork, "cannot write standard output: " + reason);
}

void PrintOrFail(std::string_view text) {
  if (const std::string reason = WriteStandardOutput(text); !reason.empty()) {
    throw OutputFailure(reason);
  }
}

}  // namespace devserver::app
