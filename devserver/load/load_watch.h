#pragma once

#include "standin/host.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace devserver::load {

// Watches a plugin load from a thread of its own. The plugin's Load runs on the game thread
// and may block, reading its configuration from a FIFO or a hung network mount: after
// `warn_after` a warning names the file it may be waiting on. Nothing can take the game thread
// back from inside the plugin, so a load still running at the end of the run (`--run-for`)
// ends the process there, with `exit_status` and without unloading the plugin.
class Watchdog {
 public:
  using Clock = std::chrono::steady_clock;

  // When the run ends (--run-for): a load still running then ends the process.
  struct EndOfRun {
    Clock::time_point deadline;
    int exit_status;
    std::function<void()> flush_log;  // gives the log's output what is queued
  };

  // With no end of run, a load is watched for as long as it runs.
  Watchdog(standin::Host& host, std::string config_path, std::optional<EndOfRun> end_of_run,
           std::chrono::milliseconds warn_after = std::chrono::seconds(5));

  // Runs `load` on the calling thread, watched.
  standin::LoadOutcome Watch(const std::function<standin::LoadOutcome()>& load);

 private:
  struct Finish;
  void Watcher(Finish& finish) const;

  standin::Host& host_;
  std::string config_path_;
  std::chrono::milliseconds warn_after_;
  std::optional<EndOfRun> end_of_run_;
};

}  // namespace devserver::load
