#include "bench/ratio_reporter.h"

#include <fmt/format.h>

#include <unistd.h>

#include <cstdio>

namespace bench {
namespace {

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

ComparingReporter::ComparingReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) == 1 ? OO_Defaults : OO_Tabular) {}

void ComparingReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if (run.run_type == Run::RT_Aggregate && !median) continue;
    const std::string name = run.run_name.str();
    if (median || runs_.find(name) == runs_.end()) runs_.insert_or_assign(name, run);
  }
}

std::optional<double> ComparingReporter::Value(const std::string& name,
                                               const std::string& metric) const {
  for (const auto& [run_name, run] : runs_) {
    if (!run_name.starts_with(name) && ShortName(run) != name) continue;
    if (metric == "time") {
      // Real time where the benchmark asked for it (threads, its own timing), CPU otherwise.
      return run.run_name.time_type.empty() ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
    }
    const auto counter = run.counters.find(metric);
    if (counter != run.counters.end()) return counter->second.value;
  }
  return std::nullopt;
}

std::optional<double> ComparingReporter::Result(const Comparison& comparison) const {
  const auto measured = Value(comparison.measured, comparison.metric);
  if (!measured) return std::nullopt;
  if (comparison.kind == Comparison::Kind::kValue) return measured;
  const auto baseline = Value(comparison.baseline, comparison.metric);
  if (!baseline) return std::nullopt;
  if (comparison.kind == Comparison::Kind::kDifference) return *measured - *baseline;
  if (*baseline == 0) return std::nullopt;
  return *measured / *baseline;
}

void ComparingReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::string table = fmt::format("\n{:<28} {:<28} {:<26} {:<10} {:>10}  {}\n", "measured",
                                  "baseline", "metric", "as", "result", "goal");
  for (const Comparison& comparison : Comparisons()) {
    const auto result = Result(comparison);
    if (!result) continue;
    std::string goal;
    if (comparison.goal) {
      // A per-call count may carry a one-off allocation spread over millions of calls.
      const bool met = *result <= *comparison.goal + 1e-3;
      goal = fmt::format("<= {:g} {}", *comparison.goal, met ? "met" : "MISSED");
    }
    table += fmt::format("{:<28} {:<28} {:<26} {:<10} {:>10.4g}  {}\n", comparison.measured,
                         comparison.baseline, comparison.metric, KindName(comparison.kind), *result,
                         goal);
  }
  std::fputs(table.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace bench
