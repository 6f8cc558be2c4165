#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace devserver::console {

// Finished lines on their way to an output that may stop taking them, for a while or for
// good: a pipe nobody reads, a terminal after Ctrl-S, a stuck ssh session. Whoever queues a
// line waits for the output a short while at most. Lines that find no room are dropped and
// counted, and once the output has taken up again the count follows the lines queued before
// them as a line of its own. One consumer at a time takes the lines; safe from any thread.
class OutputQueue {
 public:
  struct Limits {
    std::size_t capacity = 1024 * 1024;  // bytes queued or being written
    std::chrono::milliseconds wait{100};
  };
  // The line that tells of `dropped` lines; called with the queue's lock held.
  using Report = std::function<std::string(std::uint64_t dropped)>;

  OutputQueue(Limits limits, Report report);

  // Queues `line`. When the queue is full, waits for it to drain to half its capacity, for
  // `wait` at most; when it has not, this line and every line after it until it has are
  // dropped and counted, without waiting. Nothing is queued once the queue is closed.
  void Push(std::string line);
  // Queues `text` whatever the queue holds: output that must not be lost, such as a summary.
  void PushWhole(std::string text);

  // The consumer's side. Takes queued lines, about `max_bytes` of them and at least one;
  // with `wait`, waits until there are some and no divert (below) holds them, then a
  // millisecond more for the rest of a burst. Empty once the queue is closed, or when there
  // was nothing to take without waiting.
  std::vector<std::string> Take(std::size_t max_bytes, bool wait);
  // The lines last taken are out, or lost for good: their room is free again.
  void Written();

  // From now on the waiting consumer takes nothing: another consumer takes the lines, told of
  // each by `wake` (called with the queue's lock held; it must not block). Waits for the lines
  // the waiting consumer holds to be written, for `wait` at most. Empty: back to the waiting
  // consumer.
  void Divert(std::function<void()> wake);

  // Waits until every queued line is written, as long as the output takes some within each
  // `stall`; true when all were.
  bool Drain(std::chrono::milliseconds stall);
  // Take returns at once from now on, with nothing; lines queued are not written.
  void Close();

 private:
  std::size_t Used() const { return queued_bytes_ + taken_bytes_; }
  void Queue(std::string line);

  const Limits limits_;
  const Report report_;
  std::mutex mutex_;
  std::condition_variable queued_;  // for the waiting consumer
  std::condition_variable freed_;   // for those who wait for room, or for the queue to drain
  bool consumer_waiting_ = false;
  std::deque<std::string> lines_;
  std::size_t queued_bytes_ = 0;
  std::size_t taken_bytes_ = 0;
  bool blocked_ = false;  // dropping until the queue has drained to half
  std::uint64_t dropped_ = 0;
  std::function<void()> divert_;
  bool closed_ = false;
};

}  // namespace devserver::console
