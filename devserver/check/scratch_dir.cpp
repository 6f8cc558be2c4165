#include "devserver/check/scratch_dir.h"

#include "standin/plugin_files.h"

#include <fmt/format.h>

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

}  // namespace

ScratchServerDir::ScratchServerDir(std::string_view config_bytes) {
  const std::lock_guard lock(scratch_lock);
  std::random_device random;
  std::error_code error;
  fs::path dir;
  do {
    dir = fs::temp_directory_path() / fmt::format("horolane-check-{:08x}", random());
  } while (!fs::create_directory(dir, error) && !error);
  if (error) throw fs::filesystem_error("cannot make a scratch directory", dir, error);
  dir_ = dir.string();
  Scratch().insert(dir_);
  try {
    const fs::path config = standin::PluginConfigPath(dir);
    fs::create_directories(config.parent_path());
    std::ofstream out(config, std::ios::binary);
    out.write(config_bytes.data(), static_cast<std::streamsize>(config_bytes.size()));
    out.close();
    // A copy cut short (a full disk) would be read by the plugin as another file.
    if (!out) throw std::runtime_error("cannot write " + config.string());
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    Scratch().erase(dir_);
    throw;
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
