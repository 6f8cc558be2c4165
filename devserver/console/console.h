#pragma once

#include "devserver/console/line_hand_off.h"
#include "devserver/console/sink.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace devserver {

class LineEditor;

// Standard input, read on a thread of its own: with line editing and history when it is a
// terminal, line by line otherwise. It only hands lines on, a batch at a time through a
// LineHandOff, and reads on once a batch is taken; where they run is the caller's.
class Console {
 public:
  // `on_lines` and `on_end` are called on the console's thread, never after Stop has returned.
  Console(ConsoleSink& sink, LineHandOff::LinesHandler on_lines, std::function<void()> on_end);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console();

  void Start();
  // Stops reading, a batch still waiting to be taken included, and waits for the thread; the
  // terminal is given back.
  void Stop();

 private:
  struct Ready {
    bool input = false;
    bool wake = false;
  };

  void ReadPipe();
  void ReadTerminal();
  Ready Wait(bool watch_input);
  void Wake();
  void DrainWake();
  void PrintLog(LineEditor& editor);

  ConsoleSink& sink_;
  LineHandOff hand_off_;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<bool> stopping_ = false;
};

}  // namespace devserver
