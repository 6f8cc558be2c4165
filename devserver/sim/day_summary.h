#pragma once

#include "devserver/sim/day_write.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace devserver {

// A simulation's days at a glance: one row per local calendar day from the start to the end,
// with the day number at the start and at the end of that day and the writes of each writer.
class DaySummary {
 public:
  DaySummary(std::int64_t start_ticks, std::int32_t start_day);

  void Record(const DayWrite& write);
  // The table through the local day of `end_ticks`, with a heading line, for a terminal.
  std::vector<std::string> Lines(std::int64_t end_ticks) const;

 private:
  struct Row {
    std::chrono::year_month_day date;
    std::int32_t first;
    std::int32_t last;
    std::map<std::string, std::int64_t> writes;
  };

  static void ExtendTo(std::vector<Row>& rows, std::chrono::year_month_day date);

  std::int64_t start_ticks_;
  std::vector<Row> rows_;
  std::set<std::string> writers_;
};

// The summary's lines as they go after the log, plainly, for reading in a terminal: a blank
// line first; nothing when there are none.
std::string SummaryText(const std::vector<std::string>& lines);

}  // namespace devserver
