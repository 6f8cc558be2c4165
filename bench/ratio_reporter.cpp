/*
 * Prints the usual benchmark output and, after it, a table that sets benchmarks against each
 * other. Compare registers what to compare, ReportRuns collects the repetitions as they finish,
 * and Finalize works out and prints the table once they are all in. For each comparison, Results
 * pairs the figures that Values looks up by benchmark name and metric. A comparison without
 * figures, for example because a filter left out one of its benchmarks, gets no row.
 */
#include "bench/ratio_reporter.h"

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace bench {
namespace {

// A local static, because the benchmark files call Compare from their own static initializers,
// whose order across files is not fixed; a namespace-scope vector might not be constructed yet.
std::vector<Comparison>& Comparisons() {
  static std::vector<Comparison> comparisons;
  return comparisons;
}

const char* KindName(Comparison::Kind kind) {
  switch (kind) {
    case Comparison::Kind::kRatio:
      return "ratio";
    case Comparison::Kind::kDifference:
      return "difference";
    case Comparison::Kind::kValue:
      return "value";
  }
  return "?";
}

// The function's name with its thread count, "BM_RconDaySet/threads:8", without the options
// (minimum time, real time) that the full name carries between them.
std::string ShortName(const benchmark::BenchmarkReporter::Run& run) {
  const std::string& threads = run.run_name.threads;
  return run.run_name.function_name + (threads.empty() ? "" : "/" + threads);
}

}  // namespace

void Compare(Comparison comparison) { Comparisons().push_back(std::move(comparison)); }

// Both choices print a table; output that does not go to a terminal leaves out the colour codes.
ComparingReporter::ComparingReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) == 1 ? OO_Defaults : OO_Tabular) {}

void ComparingReporter::ReportRuns(const std::vector<Run>& runs) {
  // The console shows the aggregates where there are repetitions; the comparisons need each
  // repetition.
  std::vector<Run> shown;
  for (const Run& run : runs) {
    if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1) shown.push_back(run);
    // Runs that ended in an error feed neither map, so no ratio is built on them.
    if (run.error_occurred) continue;
    // With --benchmark_report_aggregates_only the median stands for the repetitions.
    if (run.run_type == Run::RT_Aggregate) {
      if (run.aggregate_name == "median") medians_.insert_or_assign(run.run_name.str(), run);
      continue;
    }
    runs_[run.run_name.str()].push_back(run);
  }
  if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
}

// The figures of the first benchmark in runs_ whose full name starts with `name` or whose short
// name equals it. A name that is a prefix of several therefore yields just one of them, and has to
// be specific enough to pick the right one.
std::vector<double> ComparingReporter::Values(const std::string& name,
                                              const std::string& metric) const {
  for (const auto& [run_name, repetitions] : runs_) {
    if (repetitions.empty()) continue;
    if (!run_name.starts_with(name) && ShortName(repetitions.front()) != name) continue;
    std::vector<const Run*> ordered;
    for (const Run& run : repetitions) ordered.push_back(&run);
    // Random interleaving can mix up the order in which repetitions arrive, and Results pairs them
    // by position.
    std::sort(ordered.begin(), ordered.end(),
              [](const Run* a, const Run* b) { return a->repetition_index < b->repetition_index; });
    std::vector<double> values;
    for (const Run* run : ordered) {
      if (metric == "time") {
        // Real time where the benchmark asked for it (threads, its own timing), CPU otherwise.
        values.push_back(run->run_name.time_type.empty() ? run->GetAdjustedCPUTime()
                                                         : run->GetAdjustedRealTime());
        continue;
      }
      const auto counter = run->counters.find(metric);
      // One repetition without the counter voids the whole lookup, which keeps positions from
      // shifting against the other benchmark's.
      if (counter == run->counters.end()) return {};
      values.push_back(counter->second.value);
    }
    return values;
  }
  return {};
}

std::vector<double> ComparingReporter::Results(const Comparison& comparison) const {
  const std::vector<double> measured = Values(comparison.measured, comparison.metric);
  if (comparison.kind == Comparison::Kind::kValue) return measured;
  const std::vector<double> baseline = Values(comparison.baseline, comparison.metric);
  std::vector<double> results;
  // A benchmark that runs once whatever the repetitions (a minute-long one) is set against
  // every repetition of its baseline.
  for (std::size_t i = 0; i < std::max(measured.size(), baseline.size()); ++i) {
    if (measured.empty() || baseline.empty()) break;
    // The shorter side repeats its last value: one measured 60 against baselines 20 and 30 gives
    // the ratios 3 and 2.
    const double m = measured[std::min(i, measured.size() - 1)];
    const double b = baseline[std::min(i, baseline.size() - 1)];
    if (comparison.kind == Comparison::Kind::kDifference) {
      results.push_back(m - b);
    } else if (b != 0) {
      results.push_back(m / b);
    }
  }
  return results;
}

void ComparingReporter::Finalize() {
  ConsoleReporter::Finalize();
  // Medians fill in only for benchmarks that have no single repetitions; adding them to the others
  // would count the same data twice.
  for (auto& [name, median] : medians_) {
    if (runs_.find(name) == runs_.end()) runs_[name].push_back(median);
  }
  std::string table =
      fmt::format("\n{:<28} {:<28} {:<22} {:<10} {:>10} {:>21}  {}\n", "measured", "baseline",
                  "metric", "as", "median", "lowest to highest", "goal");
  for (const Comparison& comparison : Comparisons()) {
    std::vector<double> results = Results(comparison);
    if (results.empty()) continue;
    // Sorting comes after the pairing, so the median and the range are those of the per-repetition
    // results, not of the two sides taken separately.
    std::sort(results.begin(), results.end());
    const std::size_t n = results.size();
    // With five results this is the third; with 2 and 3 it is their mean, 2.5.
    const double median = n % 2 == 1 ? results[n / 2] : (results[n / 2 - 1] + results[n / 2]) / 2;
    std::string goal;
    // A goal is an upper bound on the median. For a goal of 3, a median of 3.0005 is met and 3.002
    // is missed.
    if (comparison.goal) {
      // A per-call count may carry a one-off allocation spread over millions of calls.
      const bool met = median <= *comparison.goal + 1e-3;
      goal = fmt::format("<= {:g} {}", *comparison.goal, met ? "met" : "MISSED");
    }
    const std::string spread =
        n > 1 ? fmt::format("{:.4g} to {:.4g} ({})", results.front(), results.back(), n) : "";
    table += fmt::format("{:<28} {:<28} {:<22} {:<10} {:>10.4g} {:>21}  {}\n", comparison.measured,
                         comparison.baseline, comparison.metric, KindName(comparison.kind), median,
                         spread, goal);
  }
  std::fputs(table.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace bench
