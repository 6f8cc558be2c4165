#include "devserver/app/simulation_progress.h"

#include "devserver/text/local_time_text.h"
#include "devserver/thread/thread_start.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace devserver::app {
namespace {

// A run shorter than this is over before anyone would wait for it.
constexpr std::chrono::seconds kQuiet(1);
// Often enough to see it move, seldom enough to cost the terminal nothing.
constexpr std::chrono::milliseconds kPeriod(250);
// As long as the log's writer gives a stuck output (Sink::Finish).
constexpr std::chrono::seconds kStall(1);

std::string LocalDateText(std::int64_t ticks) {
  const auto local = text::LocalFields(ticks);
  if (!local) return "(not a representable time)";
  std::ostringstream out;
  out << std::put_time(&*local, "%Y-%m-%d");
  return out.str();
}

int PercentDone(const loop::VirtualTimeTicks::Reach& reach) {
  if (reach.done >= reach.steps) return 100;
  const double share = static_cast<double>(reach.done) / static_cast<double>(reach.steps);
  return std::min(99, static_cast<int>(std::floor(share * 100)));
}

}  // namespace

std::string ProgressText(const loop::VirtualTimeTicks::Reach& reach) {
  return fmt::format("simulating {} {:>3} %", LocalDateText(reach.now), PercentDone(reach));
}

SimulationProgress::SimulationProgress(std::shared_ptr<console::ProgressLine> line, Read read) {
  thread_ = thread::StartThread("the simulation's progress thread",
                              [shared = shared_, line = std::move(line), read = std::move(read)] {
                                Report(shared, line, read);
                              });
}

SimulationProgress::~SimulationProgress() { Stop(); }

void SimulationProgress::Stop() {
  if (!thread_.joinable()) return;
  std::unique_lock lock(shared_->mutex);
  shared_->stop = true;
  shared_->changed.notify_all();
  const bool done = shared_->changed.wait_for(lock, kStall, [this] { return shared_->done; });
  lock.unlock();
  if (done) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

// `read` is called with the lock held and never once Stop has set `stop`: what it reads may be
// gone when Stop has returned.
void SimulationProgress::Report(const std::shared_ptr<Shared>& shared,
                                const std::shared_ptr<console::ProgressLine>& line,
                                const Read& read) {
  std::unique_lock lock(shared->mutex);
  auto next = std::chrono::steady_clock::now() + kQuiet;
  while (!shared->changed.wait_until(lock, next, [&] { return shared->stop; })) {
    const std::string text = ProgressText(read());
    lock.unlock();
    line->Show(text);
    lock.lock();
    next = std::chrono::steady_clock::now() + kPeriod;
  }
  lock.unlock();
  line->End();
  lock.lock();
  shared->done = true;
  shared->changed.notify_all();
}

}  // namespace devserver::app
