#include "devserver/console/output_queue.h"

#include <utility>

namespace devserver::console {
namespace {

// How long a burst is gathered into one write: too short for anyone to see the delay, and long
// enough that under a flood of RCON commands the writer's wake-ups and writes come to a few
// hundredths of a system call a command (at 1 ms they were a fifth).
constexpr std::chrono::milliseconds kGather(4);

}  // namespace

OutputQueue::OutputQueue(Limits limits, Report report)
    : limits_(limits), report_(std::move(report)) {}

void OutputQueue::Push(std::string line) {
  std::unique_lock lock(mutex_);
  if (closed_) return;
  if (!blocked_ && Used() + line.size() > limits_.capacity) {
    // Down to half rather than room for this one line, so that an output that is slow, not
    // stopped, costs one wait per half a queue, not one per line.
    const bool drained = freed_.wait_for(
        lock, limits_.wait, [this] { return closed_ || Used() <= limits_.capacity / 2; });
    if (closed_) return;
    blocked_ = !drained;
  }
  if (blocked_) {
    ++dropped_;
    return;
  }
  Queue(std::move(line));
}

void OutputQueue::PushWhole(std::string text) {
  const std::lock_guard lock(mutex_);
  if (!closed_) Queue(std::move(text));
}

void OutputQueue::Queue(std::string line) {
  queued_bytes_ += line.size();
  lines_.push_back(std::move(line));
  if (divert_) divert_();
  // Only when the consumer waits: a wake-up for every line would cost the logging thread a
  // system call each.
  if (consumer_waiting_) queued_.notify_one();
}

std::vector<std::string> OutputQueue::Take(std::size_t max_bytes, bool wait) {
  std::unique_lock lock(mutex_);
  while (wait) {
    consumer_waiting_ = true;
    queued_.wait(lock, [this] { return closed_ || (!lines_.empty() && !divert_); });
    consumer_waiting_ = false;
    // A moment more, untold of lines as they come: a burst goes out in one write, and the
    // thread that logs it makes no system call to wake this one for each line.
    if (!closed_ && queued_bytes_ < max_bytes) queued_.wait_for(lock, kGather);
    if (closed_ || !divert_) break;
  }
  std::vector<std::string> taken;
  if (closed_) return taken;
  std::size_t bytes = 0;
  while (!lines_.empty() && (taken.empty() || bytes + lines_.front().size() <= max_bytes)) {
    bytes += lines_.front().size();
    taken.push_back(std::move(lines_.front()));
    lines_.pop_front();
  }
  queued_bytes_ -= bytes;
  taken_bytes_ += bytes;
  return taken;
}

void OutputQueue::Written() {
  const std::lock_guard lock(mutex_);
  taken_bytes_ = 0;
  if (blocked_ && Used() <= limits_.capacity / 2) {
    blocked_ = false;
    // After every line queued before the first of them, before any queued after the last.
    Queue(report_(std::exchange(dropped_, 0)));
  }
  freed_.notify_all();
}

void OutputQueue::Divert(std::function<void()> wake) {
  std::unique_lock lock(mutex_);
  divert_ = std::move(wake);
  if (divert_) {
    freed_.wait_for(lock, limits_.wait, [this] { return taken_bytes_ == 0; });
    if (!lines_.empty()) divert_();
  }
  // The waiting consumer takes again, or takes no more.
  queued_.notify_all();
}

bool OutputQueue::Drain(std::chrono::milliseconds stall) {
  std::unique_lock lock(mutex_);
  while (Used() > 0 && !closed_) {
    const std::size_t before = Used();
    if (!freed_.wait_for(lock, stall, [&] { return closed_ || Used() < before; })) break;
  }
  return Used() == 0;
}

void OutputQueue::Close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  queued_.notify_all();
  freed_.notify_all();
}

}  // namespace devserver::console
