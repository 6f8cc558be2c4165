#pragma once

#include <benchmark/benchmark.h>

#include <mutex>
#include <vector>

// Round-trip times from every thread of a threaded benchmark, merged: the last thread to hand
// its own in reports the percentiles of them all and the commands per second of all the
// threads together (only its counters are then non-zero, so the sum the library makes over
// the threads is its figure).
namespace bench {

class LatencyGather {
 public:
  // `seconds`: how long this thread took for its round trips. True for the thread that
  // reported.
  bool HandIn(benchmark::State& state, std::vector<double>& microseconds, double seconds);

 private:
  std::mutex mutex_;
  std::vector<double> all_;
  double longest_seconds_ = 0;
  int handed_in_ = 0;
};

}  // namespace bench
