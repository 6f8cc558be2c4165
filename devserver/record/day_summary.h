#pragma once

#include "devserver/record/day_write.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace devserver::record {

// A simulation's days at a glance: one row per local calendar day from the start to the end
// (a date that a change of zone skips has none), with the day number at the start and at the
// end of that day, the one that players saw longest that day, how often what they saw changed,
// and the writes of each writer.
class DaySummary {
 public:
  DaySummary(std::int64_t start_ticks, std::int32_t start_day);

  // A write, counted for its writer on its local day. Writes come in the order of their ticks.
  void Record(const DayWrite& write);
  // From `ticks` on, players see `day`: the last write of a tick, when it changed the value.
  void Seen(std::int64_t ticks, std::int32_t day);
  // The table through the local day of `end_ticks`, with a heading line, for a terminal.
  std::vector<std::string> Lines(std::int64_t end_ticks) const;

 private:
  struct Row {
    std::chrono::year_month_day date;
    std::int32_t first;
    std::int32_t last;
    std::int32_t most;
    std::int64_t changes = 0;
    std::map<std::string, std::int64_t> writes;
  };
  // How long a value has stood on the current day, and since when it first stood that day.
  struct Standing {
    std::int64_t ticks = 0;
    std::int64_t first = 0;
  };

  // Closes the days that end by `ticks`, each with the value that stood longest.
  void AdvanceTo(std::int64_t ticks);
  void Stand(std::int64_t until);
  void CloseDay();

  std::int64_t start_ticks_;
  std::vector<Row> rows_;
  std::set<std::string> writers_;
  std::optional<std::int64_t> next_day_;  // the start of the local day after the last row's
  std::int32_t seen_;
  std::int64_t seen_since_;
  std::map<std::int32_t, Standing> standing_;  // of the last row's day so far
};

// The summary's lines as they go after the log, plainly, for reading in a terminal: a blank
// line first; nothing when there are none.
std::string SummaryText(const std::vector<std::string>& lines);

}  // namespace devserver::record
