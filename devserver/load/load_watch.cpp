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

// The load's end as a flag that every wait checks under its mutex, so that an end that comes
// before the watcher has begun to wait is never missed. (A stop_token's wake-up of a
// condition_variable_any was missed now and then with MinGW's thread runtime, and the watcher
// then held the load's end for good.)
struct Watchdog::Finish {
  std::mutex mutex;
  std::condition_variable wake;
  bool done = false;
};

standin::LoadOutcome Watchdog::Watch(const std::function<standin::LoadOutcome()>& load) {
  Finish finish;
  std::thread watcher = thread::StartThread<std::thread>("the watch on the plugin's load",
                                                         [this, &finish] { Watcher(finish); });
  struct Ended {
    Finish& finish;
    std::thread& watcher;
    ~Ended() {
      {
        const std::lock_guard lock(finish.mutex);
        finish.done = true;
      }
      finish.wake.notify_all();
      watcher.join();
    }
  } ended{finish, watcher};
  return load();
}

void Watchdog::Watcher(Finish& finish) const {
  std::unique_lock lock(finish.mutex);
  const auto done = [&finish] { return finish.done; };
  if (finish.wake.wait_for(lock, warn_after_, done)) return;
  host_.Log().warn("the plugin's Load has not returned after {} s: it may be waiting on reading {}",
                   std::chrono::duration<double>(warn_after_).count(), config_path_);
  if (end_of_run_) {
    if (finish.wake.wait_until(lock, end_of_run_->deadline, done)) return;
  } else {
    finish.wake.wait(lock, done);
    return;
  }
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
