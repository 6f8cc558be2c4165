#pragma once

#include "devserver/console/progress_line.h"
#include "devserver/loop/virtual_time_ticks.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace devserver::app {

// "simulating 2031-04-02  37 %": the local date a simulation has reached and the share of its
// ticks done, rounded down, so that 100 % is only ever its end.
std::string ProgressText(const loop::VirtualTimeTicks::Reach& reach);

// A simulation's progress on its progress line while it runs, from a thread of its own that
// reads what the ticks publish, so that the game thread neither waits for the terminal nor
// looks at a clock: nothing for the first second of real time, which a short run then prints
// as it always did, then the line four times a second at most, as long as it changes.
class SimulationProgress {
 public:
  using Read = std::function<loop::VirtualTimeTicks::Reach()>;

  // Starts the thread, which calls `read` until Stop; throws thread::ThreadStartFailure.
  SimulationProgress(std::shared_ptr<console::ProgressLine> line, Read read);
  SimulationProgress(const SimulationProgress&) = delete;
  SimulationProgress& operator=(const SimulationProgress&) = delete;
  // As Stop.
  ~SimulationProgress();

  // The line erased for good, so that what follows starts on a clean line. Waits a second at
  // most for a terminal that takes nothing (after Ctrl-S), then leaves the thread behind, which
  // calls `read` no more.
  void Stop();

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    bool done = false;  // the thread has erased the line and is on its way out
  };

  static void Report(const std::shared_ptr<Shared>& shared,
                     const std::shared_ptr<console::ProgressLine>& line, const Read& read);

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::thread thread_;
};

}  // namespace devserver::app
