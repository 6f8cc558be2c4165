#pragma once

#include "devserver/record/chart_record.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace devserver::record {

// The chart of a run (see RenderChart), written to its file when the run ends. The file is
// opened at the start, so that a path that cannot be written stops the run before it begins.
class ChartFile {
 public:
  // From `start_ticks` with `start_day`; `zone` names the time zone in the title. Throws
  // std::runtime_error when the file cannot be written.
  ChartFile(const std::string& path, std::string zone, std::int64_t start_ticks,
            std::int32_t start_day);

  ChartRecord& Record() { return record_; }
  // The chart through `end_ticks`; false when some of it could not be written.
  bool Write(std::int64_t end_ticks);

 private:
  std::ofstream out_;
  std::string zone_;
  ChartRecord record_;
};

}  // namespace devserver::record
