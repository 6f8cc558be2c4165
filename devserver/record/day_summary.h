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
// and the writes of each writer. Time the clock jumped over counts for no value, and the dates
// it jumped over whole share one row that says so. Every line fits 80 columns with every policy
// and the game's counter in it: the span's ends are one under the other, the writers' columns
// have short names, told under the table, and the notes are filled. (A count wider than its
// column, a day number of seven digits or a million writes a day, widens its row.)
class DaySummary {
 public:
  // `game_day_ticks`, when given, is the game's day length the run used, told under the table.
  DaySummary(std::int64_t start_ticks, std::int32_t start_day,
             std::optional<std::int64_t> game_day_ticks = std::nullopt);

  // A write, counted for its writer on its local day. Writes come in the order of their ticks.
  void Record(const DayWrite& write);
  // From `ticks` on, players see `day`: the last write of a tick, when it changed the value.
  void Seen(std::int64_t ticks, std::int32_t day);
  // The clock jumped forward from `from` to `to`; nothing was seen in between.
  void Skip(std::int64_t from, std::int64_t to);
  // The table through the local day of `end_ticks`, after a heading of two lines that gives the
  // span, for a terminal.
  std::vector<std::string> Lines(std::int64_t end_ticks) const;

 private:
  struct Row {
    std::chrono::year_month_day date;
    std::int64_t begin;  // the first instant the run spent on that date
    std::int32_t first;
    std::int32_t last;
    std::int32_t most;
    std::int64_t changes = 0;
    std::map<std::string, std::int64_t> writes;
    // The clock jumped over `date` to `skipped_through`, both included: no values, no writes.
    std::optional<std::chrono::year_month_day> skipped_through;
    // The dates of the zone among them: a zone that moves across the date line has fewer.
    std::int64_t skipped_days = 0;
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
  void OpenDay(std::int64_t begin, std::int32_t first);
  void JumpOver(std::int64_t begin, std::int64_t to, std::int32_t carried, bool merge);
  std::string RowText(const Row& row, const std::vector<std::size_t>& widths) const;
  std::vector<std::string> Notes(std::int64_t end_ticks, const Row* at_end) const;

  std::int64_t start_ticks_;
  std::optional<std::int64_t> game_day_ticks_;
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
