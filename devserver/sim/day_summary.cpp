/*
 * Builds a table with one row per local date, without gaps, in which the last row is the current
 * day. Record first adds the rows up to the write's date and then changes the last one; Lines does
 * the same extension on a copy, so it can be called again and recording can go on after it.
 */
#include "devserver/sim/day_summary.h"

#include "devserver/text/local_time_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace devserver {
namespace {

// Sunday comes first because c_encoding() counts from Sunday as 0.
constexpr std::array<const char*, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

// An instant the C library cannot convert counts to the epoch's day: such a run ends early.
std::chrono::year_month_day LocalDate(std::int64_t ticks) {
  const auto local = LocalFields(ticks);
  if (!local) return std::chrono::year_month_day{std::chrono::sys_days{}};
  // tm_year counts from 1900 and tm_mon from 0: 124 and 1 give February 2024.
  return std::chrono::year{local->tm_year + 1900} /
         std::chrono::month{static_cast<unsigned>(local->tm_mon + 1)} /
         std::chrono::day{static_cast<unsigned>(local->tm_mday)};
}

std::string DateText(std::chrono::year_month_day date) {
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

const char* WeekdayName(std::chrono::year_month_day date) {
  return kWeekdays[std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding()];
}

}  // namespace

// Starts with one row, and none is ever removed, so rows.back() is valid throughout.
DaySummary::DaySummary(std::int64_t start_ticks, std::int32_t start_day)
    : start_ticks_(start_ticks), rows_{{LocalDate(start_ticks), start_day, start_day, {}}} {}

void DaySummary::ExtendTo(std::vector<Row>& rows, std::chrono::year_month_day date) {
  // Days without a write carry the number on: if 1 March ended at 5, a write on 3 March first adds
  // 2 and 3 March, both from 5 to 5. A date before the last row adds nothing, so after a step back
  // of the clock the write counts for the last row.
  while (rows.back().date < date) {
    // Going through sys_days carries over month and year ends: 28 February 2023 is followed by 1
    // March.
    const auto next =
        std::chrono::year_month_day{std::chrono::sys_days{rows.back().date} + std::chrono::days{1}};
    rows.push_back({next, rows.back().last, rows.back().last, {}});
  }
}

void DaySummary::Record(const DayWrite& write) {
  ExtendTo(rows_, LocalDate(write.ticks));
  Row& row = rows_.back();
  row.last = write.day;
  ++row.writes[write.writer];
  writers_.insert(write.writer);
}

std::vector<std::string> DaySummary::Lines(std::int64_t end_ticks) const {
  std::vector<Row> rows = rows_;
  ExtendTo(rows, LocalDate(end_ticks));
  std::vector<std::size_t> widths;
  std::string heading =
      fmt::format("{:<10}  {:<9} {:>6}  {:>6}", "date", "weekday", "start", "end");
  for (const std::string& writer : writers_) {
    // At least 6 wide, like the number columns; a writer with a ten-byte name gets 10.
    widths.push_back(std::max<std::size_t>(writer.size(), 6));
    heading += fmt::format("  {:>{}}", writer, widths.back());
  }
  std::vector<std::string> lines = {
      fmt::format("day numbers by local day, {} {} to {} {}:", FormatLocalTime(start_ticks_),
                  FormatUtcOffset(start_ticks_), FormatLocalTime(end_ticks),
                  FormatUtcOffset(end_ticks)),
      heading};
  for (const Row& row : rows) {
    std::string line = fmt::format("{}  {:<9} {:>6}  {:>6}", DateText(row.date),
                                   WeekdayName(row.date), row.first, row.last);
    std::size_t column = 0;
    // The same sorted set as in the heading, so `column` picks the width that belongs to each
    // writer.
    for (const std::string& writer : writers_) {
      const auto count = row.writes.find(writer);
      // A writer seen on other days only has no entry in this row and shows 0.
      line +=
          fmt::format("  {:>{}}", count == row.writes.end() ? 0 : count->second, widths[column++]);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string SummaryText(const std::vector<std::string>& lines) {
  if (lines.empty()) return {};
  std::string text = "\n";
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace devserver
