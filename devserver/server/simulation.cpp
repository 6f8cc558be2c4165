/*
 * Derives from the options whether the clock is simulated and which tick source paces the run, and
 * prints the closing lines. A simulated clock does not imply virtual time: a changed speed alone
 * still ticks in real time.
 */
#include "devserver/server/simulation.h"

#include "devserver/server/real_time_ticks.h"
#include "devserver/server/virtual_time_ticks.h"

#include <chrono>
#include <cstdio>

namespace devserver {

bool ClockIsSimulated(const ServerOptions& options) {
  return options.clock_ticks || options.speed != 1 || options.simulate_ticks;
}

std::unique_ptr<TickSource> MakeTickSource(asio::io_context& game, const ServerOptions& options,
                                           std::function<void()> on_end) {
  const std::chrono::milliseconds period(options.tick_ms);
  // Real time has no end of its own, so `on_end` is dropped here.
  if (!options.simulate_ticks) return std::make_unique<RealTimeTicks>(game, period);
  return std::make_unique<VirtualTimeTicks>(game, period, *options.simulate_ticks,
                                            std::move(on_end));
}

void PrintSummary(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  std::fputs("\n", stdout);
  for (const std::string& line : lines) {
    std::fputs(line.c_str(), stdout);
    std::fputs("\n", stdout);
  }
  // Stdout may be fully buffered when it is not a terminal.
  std::fflush(stdout);
}

}  // namespace devserver
