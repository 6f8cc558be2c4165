#pragma once

#include <benchmark/benchmark.h>

#include <mutex>
#include <vector>

// Round-trip times from every thread of a threaded benchmark, merged: the last thread to hand
// its own in reports the percentiles of them all (only its counters are then non-zero, so the
// sum the library makes over the threads is its figure).
namespace bench {

class LatencyGather {
 public:
  void HandIn(benchmark::State& state, std::vector<double>& microseconds);

 private:
  std::mutex mutex_;
  std::vector<double> all_;
  int handed_in_ = 0;
};

}  // namespace bench
