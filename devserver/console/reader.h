#pragma once

#include "devserver/console/line_hand_off.h"
#include "devserver/console/sink.h"

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace devserver::console {

class LineEditor;

// Standard input, read on a thread of its own: with line editing and history when it is a
// terminal, line by line otherwise. It only hands lines on, a batch at a time through a
// LineHandOff, and reads on once a batch is taken; where they run is the caller's.
class Reader {
 public:
  // `on_lines` and `on_end` are called on the console's thread, never after Stop has returned.
  Reader(Sink& sink, LineHandOff::LinesHandler on_lines, std::function<void()> on_end);
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader();

  void Start();
  // Stops reading, a batch still waiting to be taken included, and waits for the thread; the
  // terminal is given back. A thread held in a write to a terminal whose output is stopped is
  // waited for a second at most, then left behind.
  void Stop();
  // Whether Stop left the thread behind: it holds standard output's lock of the C library, so
  // that the process can only end without the library's flush at exit (std::_Exit).
  bool LeftBehind() const { return left_behind_; }

 private:
  struct Ready {
    bool input = false;
    bool wake = false;
  };

  void ReadPipe();
  void ReadTerminal();
#if defined(_WIN32)
  void ReadConsoleKeys();
#endif
  Ready Wait(bool watch_input);
  void Wake();
  void DrainWake();
  void PrintLog(LineEditor& editor);

  Sink& sink_;
  LineHandOff hand_off_;
  int wake_[2] = {-1, -1};
#if defined(_WIN32)
  void* wake_event_ = nullptr;  // the Windows console's thread: log lines to print
  bool keys_ = false;           // that thread reads the console's keys
#endif
  std::thread thread_;
  std::future<void> ended_;
  bool left_behind_ = false;
  std::atomic<bool> stopping_ = false;
};

}  // namespace devserver::console
