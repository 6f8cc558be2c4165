#pragma once

#include "devserver/record/chart.h"
#include "devserver/record/chart_record.h"
#include "devserver/record/output_file.h"

#include <cstdint>
#include <optional>
#include <string>

namespace devserver::record {

// The chart of a run (see RenderChart), written to its file when the run ends, whole or not
// at all (see WholeOutput). The file is claimed at the start, so that a path that cannot be
// written stops the run before it begins.
class ChartFile {
 public:
  // From `start_ticks` with `start_day`; `zone` names the time zone in the title. Throws
  // std::runtime_error, naming the path, when the file must not or cannot be written.
  ChartFile(const std::string& path, const KeptFiles& kept, std::string zone,
            std::int64_t start_ticks, std::int32_t start_day, ChartRun run = {});

  ChartRecord& Record() { return record_; }
  // The chart through `end_ticks`: empty, or why it could not be written.
  std::string Write(std::int64_t end_ticks);

 private:
  WholeOutput out_;
  std::string zone_;
  ChartRun run_;
  ChartRecord record_;
};

}  // namespace devserver::record
