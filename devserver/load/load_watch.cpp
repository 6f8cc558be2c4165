#include "devserver/load/load_watch.h"
#include "devserver/thread/thread_start.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace devserver::load {

Watchdog::Watchdog(standin::Host& host, std::string config_path, std::optional<EndOfRun> end_of_run,
                   std::chrono::milliseconds warn_after)
    : host_(host),
      config_path_(std::move(config_path)),
      warn_after_(warn_after),
      end_of_run_(std::move(end_of_run)) {}

standin::LoadOutcome Watchdog::Watch(const std::function<standin::LoadOutcome()>& load) {
  const std::jthread watcher = thread::StartThread<std::jthread>(
      "the watch on the plugin's load", [this](std::stop_token done) { Watcher(std::move(done)); });
  return load();
}

void Watchdog::Watcher(std::stop_token done) const {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  const auto never = [] { return false; };
  wake.wait_for(lock, done, warn_after_, never);
  if (done.stop_requested()) return;
  host_.Log().warn("the plugin's Load has not returned after {} s: it may be waiting on reading {}",
                   std::chrono::duration<double>(warn_after_).count(), config_path_);
  if (end_of_run_) {
    wake.wait_until(lock, done, end_of_run_->deadline, never);
  } else {
    wake.wait(lock, done, never);
  }
  if (done.stop_requested()) return;
  host_.Log().error(
      "the run is over with the plugin's Load still running: ending without unloading it");
  host_.Log().flush();
  if (end_of_run_->flush_log) end_of_run_->flush_log();
  std::fflush(nullptr);
  // Nothing else can end the run: the game thread is inside the plugin, and exit would run the
  // destructors of what that thread is using.
  std::_Exit(end_of_run_->exit_status);
}

}  // namespace devserver::load
