/*
 * Holds a run's record while callers fill it, and turns it into a chart only at Write.
 */
#include "devserver/record/chart_file.h"

#include "devserver/record/chart.h"

namespace devserver::record {

ChartFile::ChartFile(const std::string& path, const KeptFiles& kept, std::string zone,
                     std::int64_t start_ticks, std::int32_t start_day, ChartRun run)
    : out_(path, OutputKind::kChart, kept),
      zone_(std::move(zone)),
      run_(run),
      record_(start_ticks, start_day) {}

std::string ChartFile::Write(std::int64_t end_ticks) {
  // The whole document is rendered before Commit is called, so an exception while rendering
  // commits nothing.
  return out_.Commit(RenderChart(record_, end_ticks, zone_, run_));
}

}  // namespace devserver::record
