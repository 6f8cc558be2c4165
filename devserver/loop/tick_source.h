#pragma once

#include <cstdint>
#include <functional>

namespace devserver::loop {

// What paces the game loop: the loop's work is the same whether its ticks come in real time
// or as fast as the machine allows in virtual time.
class TickSource {
 public:
  virtual ~TickSource() = default;

  // The instant of a tick on the process's clock (wall-clock ticks): handed to the tick, which
  // then need not read the clock again. A function and the object it works on rather than a
  // function object: a simulation ticks millions of times, and this is one indirect call.
  // The object must outlive the source's ticking.
  struct Tick {
    void (*run)(void* context, std::int64_t now) = nullptr;
    void* context = nullptr;

    void operator()(std::int64_t now) const { run(context, now); }
  };

  // From now on `tick` runs on the game thread once every period, until Stop, and `yield`
  // each time the source hands the game thread back to the rest of its work: after each tick
  // in real time, after each batch of ticks in virtual time.
  virtual void Start(Tick tick, std::function<void()> yield) = 0;
  virtual void Stop() = 0;
};

}  // namespace devserver::loop
