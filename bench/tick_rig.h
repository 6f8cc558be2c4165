#pragma once

#include "bench/bench_host.h"
#include "devserver/loop/game_loop.h"
#include "devserver/loop/tick_source.h"
#include "devserver/record/write_ledger.h"
#include "standin/clock_source.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One simulated tick on which no policy is due, two ways over one loaded plugin and one clock:
// the development server's own (what VirtualTimeTicks does at each step: the clock moved on,
// then the game loop's tick) and its floor, what no tick can do without.
namespace bench {

class TickRig {
 public:
  // The weekday policy alone, or all four. Each policy has made its first call, which is due
  // after a load; with the clock moving 100 ns a step, none comes due again in the seconds a
  // benchmark runs.
  explicit TickRig(std::int64_t policies);
  TickRig(const TickRig&) = delete;
  TickRig& operator=(const TickRig&) = delete;
  // Leaves the system clock in use.
  ~TickRig();

  // Why the rig cannot run; empty when it can.
  const std::string& Error() const { return error_; }

  void Tick() {
    Step();
    tick_(now_);
  }
  // The same step, then the tick source's kind of call (one indirect call of a function and its
  // object) into a walk of the policies as the host's firing calls them: each the plugin's own
  // function, through a pointer, in the order of registration.
  void Floor() {
    Step();
    floor_(now_);
  }

 private:
  // Hands the game loop's tick over, to be called by the rig. Nothing is yielded: no timeline is
  // kept, and the first tick's few forced updates may stay on the host's record.
  class HeldTicks final : public devserver::loop::TickSource {
   public:
    void Start(Tick tick, std::function<void()> /*yield*/) override { tick_ = tick; }
    void Stop() override {}
    const Tick& Held() const { return tick_; }

   private:
    Tick tick_;
  };

  // Out of line, as the game loop's tick is a function of its own.
  [[gnu::noinline]] static void WalkPolicies(void* rig, std::int64_t now);
  std::string TakePolicies(std::int64_t policies);
  void Step() { platform::UseSimulatedClock(++now_, 0.0); }

  BenchHost bench_host_;
  std::int64_t now_;
  std::optional<devserver::record::WriteLedger> ledger_;
  standin::Subscription forced_updates_;  // into ledger_
  HeldTicks ticks_;
  std::optional<devserver::loop::GameLoop> loop_;
  devserver::loop::TickSource::Tick tick_;
  std::vector<void (*)()> policies_;
  devserver::loop::TickSource::Tick floor_;
  std::string error_;
};

}  // namespace bench
