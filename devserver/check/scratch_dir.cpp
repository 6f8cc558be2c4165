#include "devserver/check/scratch_dir.h"

#include "horolane/config_file.h"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#if !defined(_WIN32)
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace devserver::check {
namespace {

namespace fs = std::filesystem;

// The scratch directories there are, under a lock that a directory's making and removal hold
// throughout, so that a stop never leaves a directory made while it removed the others.
std::mutex scratch_lock;
std::set<std::string>& Scratch() {
  static std::set<std::string> dirs;
  return dirs;
}

// The reason, for an administrator, that no scratch folder could be made below `base` (none:
// the temporary folder itself was not found).
std::string NoScratchFolder(const std::error_code& error, const fs::path& base = {}) {
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string where =
      base.empty() ? (tmpdir != nullptr ? fmt::format("TMPDIR {}", tmpdir) : "the temporary folder")
                   : base.string() + (tmpdir != nullptr ? " (TMPDIR)" : "");
  return fmt::format("no folder for its scratch files: {}: {}", where, error.message());
}

}  // namespace

ScratchServerDir::ScratchServerDir(std::string_view config_bytes) {
  const std::lock_guard lock(scratch_lock);
  // No throwing filesystem call: what goes wrong is told as the administrator's reason.
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) throw std::runtime_error(NoScratchFolder(error));
  std::random_device random;
  fs::path dir;
  do {
    dir = base / fmt::format("horolane-check-{:08x}", random());
  } while (!fs::create_directory(dir, error) && !error);
  if (error) throw std::runtime_error(NoScratchFolder(error, base));
  dir_ = dir.string();
  Scratch().insert(dir_);
  const fs::path config = horolane::ConfigFileIn(dir_);
  fs::create_directories(config.parent_path(), error);
  std::ofstream out;
  if (!error) out.open(config, std::ios::binary);
  // A copy cut short (a full disk) would be read by the plugin as another file.
  if (!error &&
      !out.write(config_bytes.data(), static_cast<std::streamsize>(config_bytes.size())).flush()) {
    error = std::make_error_code(std::errc::io_error);
  }
  out.close();
  if (error || !out) {
    if (!error) error = std::make_error_code(std::errc::io_error);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);  // the destructor does not run for it
    Scratch().erase(dir_);
    throw std::runtime_error(fmt::format("cannot write {}: {}", config.string(), error.message()));
  }
}

ScratchServerDir::~ScratchServerDir() {
  const std::lock_guard lock(scratch_lock);
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
  Scratch().erase(dir_);
}

void StopRemovesScratch() {
#if !defined(_WIN32)
  sigset_t stops;
  sigemptyset(&stops);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  std::thread([stops] {
    int signal = 0;
    while (sigwait(&stops, &signal) != 0) {
    }
    {
      // Held to the end: no directory is made after these are gone.
      scratch_lock.lock();
      std::error_code ignored;
      for (const std::string& dir : Scratch()) fs::remove_all(dir, ignored);
    }
    // As the signal ends a process: the shell and a service manager see which one.
    ::signal(signal, SIG_DFL);
    pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
    raise(signal);
    _exit(128 + signal);
  }).detach();
#endif
}

}  // namespace devserver::check
