#include "devserver/console/output_queue.h"

#include <utility>

namespace devserver {

OutputQueue::OutputQueue(Limits limits, Report report)
    : limits_(limits), report_(std::move(report)) {}

void OutputQueue::Push(std::string line) {
  std::unique_lock lock(mutex_);
  if (closed_) return;
  if (!blocked_ && Used() + line.size() > limits_.capacity) {
    // Down to half rather than room for this one line, so that an output that is slow, not
    // stopped, costs one wait per half a queue, not one per line.
    const bool drained = changed_.wait_for(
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
  changed_.notify_all();
}

std::vector<std::string> OutputQueue::Take(std::size_t max_bytes, bool wait) {
  std::unique_lock lock(mutex_);
  if (wait) {
    changed_.wait(lock, [this] { return closed_ || (!lines_.empty() && !divert_); });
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
  changed_.notify_all();
}

void OutputQueue::Divert(std::function<void()> wake) {
  std::unique_lock lock(mutex_);
  divert_ = std::move(wake);
  if (divert_) {
    changed_.wait_for(lock, limits_.wait, [this] { return taken_bytes_ == 0; });
    if (!lines_.empty()) divert_();
  }
  changed_.notify_all();
}

bool OutputQueue::Drain(std::chrono::milliseconds stall) {
  std::unique_lock lock(mutex_);
  while (Used() > 0 && !closed_) {
    const std::size_t before = Used();
    if (!changed_.wait_for(lock, stall, [&] { return closed_ || Used() < before; })) break;
  }
  return Used() == 0;
}

void OutputQueue::Close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

}  // namespace devserver
