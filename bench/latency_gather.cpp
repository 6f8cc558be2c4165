/*
 * Merges the round-trip times of a benchmark's threads under one mutex and turns them into
 * percentiles and a rate. Each thread hands in once per run; the call that brings the count up to
 * the thread number reports and then clears the state, so the same object serves the next
 * repetition.
 */
#include "bench/latency_gather.h"

#include <algorithm>
#include <cmath>

namespace bench {
namespace {

// Nearest rank, without interpolation: of 10 values, 0.50 gives rank 5, index 4, and 0.99 gives
// ceil(9.9) = 10, the largest. `sorted` must not be empty, which HandIn checks.
double Percentile(const std::vector<double>& sorted, double fraction) {
  const auto rank =
      static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
  return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

}  // namespace

bool LatencyGather::HandIn(benchmark::State& state, std::vector<double>& microseconds,
                           double seconds) {
  const std::lock_guard lock(mutex_);
  all_.insert(all_.end(), microseconds.begin(), microseconds.end());
  longest_seconds_ = std::max(longest_seconds_, seconds);
  if (++handed_in_ < state.threads()) return false;
  if (!all_.empty()) {
    std::sort(all_.begin(), all_.end());
    state.counters["p50_us"] = Percentile(all_, 0.50);
    state.counters["p99_us"] = Percentile(all_, 0.99);
    state.counters["max_us"] = all_.back();
    state.counters["round_trips"] = static_cast<double>(all_.size());
    // The threads ran side by side: all their round trips over the longest of their times.
    if (longest_seconds_ > 0) {
      // Two threads with 1000 trips each, in 2 and 2.5 seconds, give 2000 / 2.5 = 800.
      state.counters["commands_per_s"] = static_cast<double>(all_.size()) / longest_seconds_;
    }
  }
  all_.clear();
  longest_seconds_ = 0;
  handed_in_ = 0;
  return true;
}

}  // namespace bench
