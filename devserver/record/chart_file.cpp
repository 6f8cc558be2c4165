#include "devserver/record/chart_file.h"

#include "devserver/record/chart.h"

namespace devserver::record {

ChartFile::ChartFile(const std::string& path, const KeptFiles& kept, std::string zone,
                     std::int64_t start_ticks, std::int32_t start_day,
                     std::optional<std::int64_t> game_day_ticks)
    : out_(path, OutputKind::kChart, kept),
      zone_(std::move(zone)),
      game_day_ticks_(game_day_ticks),
      record_(start_ticks, start_day) {}

std::string ChartFile::Write(std::int64_t end_ticks) {
  return out_.Commit(RenderChart(record_, end_ticks, zone_, game_day_ticks_));
}

}  // namespace devserver::record
