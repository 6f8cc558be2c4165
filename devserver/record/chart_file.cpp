#include "devserver/record/chart_file.h"

#include "devserver/record/chart.h"

#include <stdexcept>

namespace devserver::record {

ChartFile::ChartFile(const std::string& path, std::string zone, std::int64_t start_ticks,
                     std::int32_t start_day)
    : out_(path, std::ios::trunc), zone_(std::move(zone)), record_(start_ticks, start_day) {
  if (!out_) throw std::runtime_error("cannot write " + path);
}

bool ChartFile::Write(std::int64_t end_ticks) {
  out_ << RenderChart(record_, end_ticks, zone_);
  out_.close();
  return static_cast<bool>(out_);
}

}  // namespace devserver::record
