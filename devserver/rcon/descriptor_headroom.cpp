/*
 * Compares the soft limit on open files with what the RCON connections and the server need, and
 * raises it to just that number when it is too low. A hard limit that is too low ends in an
 * exception before anything is changed.
 */
#include "devserver/rcon/descriptor_headroom.h"

#include <fmt/format.h>

#if !defined(_WIN32)
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#endif

namespace devserver::rcon {

#if defined(_WIN32)

// Winsock's sockets are not counted against a per-process limit that a program can raise.
void EnsureDescriptorHeadroom(int /*max_clients*/, spdlog::logger& /*log*/) {}

#else

void EnsureDescriptorHeadroom(int max_clients, spdlog::logger& log) {
  const rlim_t needed = static_cast<rlim_t>(max_clients) + kDescriptorsBesideRcon;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    throw std::runtime_error(
        fmt::format("cannot read the limit on open files: {}", std::strerror(errno)));
  }
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= needed) return;
  // Checked ahead of setrlimit so that the error can name a number of clients that would fit.
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < needed) {
    // Signed, so that a hard limit under 64 goes negative and is shown as 0; a limit of 256 gives
    // 192 clients.
    const long long most = static_cast<long long>(limit.rlim_max) - kDescriptorsBesideRcon;
    throw std::runtime_error(fmt::format(
        "--rcon-max-clients {} needs {} open files ({} beside the connections), "
        "but the hard limit is {}: allow at most {} clients, or raise the limit "
        "(ulimit -n)",
        max_clients, needed, kDescriptorsBesideRcon, limit.rlim_max, most < 1 ? 0 : most));
  }
  const rlim_t was = limit.rlim_cur;
  limit.rlim_cur = needed;
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
    throw std::runtime_error(fmt::format("cannot raise the limit on open files from {} to {}: {}",
                                         was, needed, std::strerror(errno)));
  }
  log.info("RCON: raised the limit on open files from {} to {} for --rcon-max-clients {}", was,
           needed, max_clients);
}

#endif

}  // namespace devserver::rcon
