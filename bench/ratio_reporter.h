#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

// The console report, followed by each measured benchmark set against its baseline from the
// same run, so that the figures say what the plugin adds rather than how fast the machine is.
// With repetitions (run in random interleaving, so that a change in the machine's load falls
// on both sides alike), each repetition of the measured benchmark is set against the same
// repetition of its baseline: the result is the median of those, beside their lowest and
// highest, which tell how far one run's figure can be trusted.
namespace bench {

struct Comparison {
  enum class Kind { kRatio, kDifference, kValue };

  Kind kind = Kind::kRatio;
  std::string measured;        // benchmark name, or the start of it, or "NAME/threads:N"
  std::string baseline;        // none for kValue
  std::string metric;          // "time" (per iteration) or the name of a counter
  std::optional<double> goal;  // what the ratio, difference or value should stay within
};

// Registered next to the benchmarks, before main runs them.
void Compare(Comparison comparison);

class ComparingReporter final : public benchmark::ConsoleReporter {
 public:
  // In colour on a terminal only, so that a report sent to a file reads plainly.
  ComparingReporter();

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  // One value a repetition, in the order of the repetitions; empty when not measured.
  std::vector<double> Values(const std::string& name, const std::string& metric) const;
  std::vector<double> Results(const Comparison& comparison) const;

  // Every repetition of each benchmark, by its full name.
  std::map<std::string, std::vector<Run>> runs_;
  std::map<std::string, Run> medians_;
};

}  // namespace bench
