#pragma once

#include "devserver/console/sink.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devserver {

// Standard input, read on a thread of its own: with line editing and history when it is a
// terminal, line by line otherwise. It only hands lines on; where they run is the caller's.
class Console {
 public:
  using LineHandler = std::function<void(std::string line)>;

  // `on_line` and `on_end` are called on the console's thread.
  Console(ConsoleSink& sink, LineHandler on_line, std::function<void()> on_end);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console();

  void Start();
  // Stops reading and waits for the thread; the terminal is given back.
  void Stop();

 private:
  struct Ready {
    bool input = false;
    bool wake = false;
  };

  void ReadPipe();
  void ReadTerminal();
  void DeliverLines(std::string& pending, bool at_end);
  Ready Wait(bool watch_input);
  void Wake();
  void DrainWake();
  void Enqueue(std::string line);
  std::vector<std::string> TakePending();

  ConsoleSink& sink_;
  LineHandler on_line_;
  std::function<void()> on_end_;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<bool> stopping_ = false;
  std::mutex pending_mutex_;
  std::vector<std::string> pending_;
#if defined(_WIN32)
  // Shared with the reading thread, which may outlive the console: see console_windows.cpp.
  struct Reader;
  std::shared_ptr<Reader> reader_;
#endif
};

}  // namespace devserver
