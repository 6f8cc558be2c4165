#include "devserver/record/day_summary.h"

#include "devserver/record/local_days.h"
#include "devserver/text/local_time_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace devserver::record {
namespace {

constexpr std::array<const char*, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

std::string DateText(std::chrono::year_month_day date) {
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

const char* WeekdayName(std::chrono::year_month_day date) {
  return kWeekdays[std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding()];
}

}  // namespace

DaySummary::DaySummary(std::int64_t start_ticks, std::int32_t start_day)
    : start_ticks_(start_ticks),
      rows_{{LocalDate(start_ticks), start_day, start_day, start_day, 0, {}}},
      next_day_(NextLocalDayStart(start_ticks)),
      seen_(start_day),
      seen_since_(start_ticks),
      standing_{{start_day, {0, start_ticks}}} {}

void DaySummary::Stand(std::int64_t until) {
  Standing& standing = standing_.try_emplace(seen_, Standing{0, seen_since_}).first->second;
  standing.ticks += until - seen_since_;
  seen_since_ = until;
}

// The longest standing wins; of two that stood as long, the one that stood first that day.
void DaySummary::CloseDay() {
  const auto longest =
      std::max_element(standing_.begin(), standing_.end(), [](const auto& a, const auto& b) {
        if (a.second.ticks != b.second.ticks) return a.second.ticks < b.second.ticks;
        return a.second.first > b.second.first;
      });
  rows_.back().most = longest->first;
}

void DaySummary::AdvanceTo(std::int64_t ticks) {
  while (next_day_ && ticks >= *next_day_) {
    const std::int64_t start = *next_day_;
    Stand(start);
    CloseDay();
    const std::int32_t carried = rows_.back().last;
    rows_.push_back({LocalDate(start), carried, carried, seen_, 0, {}});
    standing_ = {{seen_, {0, start}}};
    next_day_ = NextLocalDayStart(start);
  }
}

void DaySummary::Record(const DayWrite& write) {
  AdvanceTo(write.ticks);
  Row& row = rows_.back();
  row.last = write.day;
  ++row.writes[write.writer];
  writers_.insert(write.writer);
}

void DaySummary::Seen(std::int64_t ticks, std::int32_t day) {
  AdvanceTo(ticks);
  if (day == seen_) return;
  Stand(ticks);
  seen_ = day;
  ++rows_.back().changes;
}

std::vector<std::string> DaySummary::Lines(std::int64_t end_ticks) const {
  DaySummary through = *this;
  through.AdvanceTo(end_ticks);
  through.Stand(std::max(end_ticks, through.seen_since_));
  through.CloseDay();
  std::vector<std::size_t> widths;
  std::string heading = fmt::format("{:<10}  {:<9} {:>6}  {:>6}  {:>6}  {:>7}", "date", "weekday",
                                    "start", "end", "most", "changes");
  for (const std::string& writer : writers_) {
    widths.push_back(std::max<std::size_t>(writer.size(), 6));
    heading += fmt::format("  {:>{}}", writer, widths.back());
  }
  std::vector<std::string> lines = {
      fmt::format("day numbers by local day, {} {} to {} {}:", text::FormatLocalTime(start_ticks_),
                  text::FormatUtcOffset(start_ticks_), text::FormatLocalTime(end_ticks),
                  text::FormatUtcOffset(end_ticks)),
      heading};
  for (const Row& row : through.rows_) {
    std::string line =
        fmt::format("{}  {:<9} {:>6}  {:>6}  {:>6}  {:>7}", DateText(row.date),
                    WeekdayName(row.date), row.first, row.last, row.most, row.changes);
    std::size_t column = 0;
    for (const std::string& writer : writers_) {
      const auto count = row.writes.find(writer);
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

}  // namespace devserver::record
