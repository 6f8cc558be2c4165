#pragma once

#include "devserver/console/line_splitter.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace devserver::console {

// Console lines from the console's thread to whoever runs them, one batch at a time: the
// console's thread waits until a batch has been taken before it reads on, so that input that
// comes faster than it is run waits in the operating system's pipe, not in this process's
// memory. A handle: copies share one hand-off, which lives as long as any of them.
class LineHandOff {
 public:
  // `taken` may be called on any thread, but not from within the call that is given it.
  using LinesHandler = std::function<void(std::vector<Line> lines, std::function<void()> taken)>;

  LineHandOff(LinesHandler on_lines, std::function<void()> on_end);

  // On the console's thread: hands `lines` to on_lines and waits until they are taken or the
  // hand-off is closed. False once it is closed: the lines are not handed on then.
  bool Hand(std::vector<Line> lines) const;
  // On the console's thread: the end of input to on_end, unless the hand-off is closed.
  void End() const;
  // On any thread: from its return no handler is called, and a waiting Hand returns.
  void Close() const;

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    LinesHandler on_lines;
    std::function<void()> on_end;
    bool taken = false;
    bool closed = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace devserver::console
