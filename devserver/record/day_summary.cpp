#include "devserver/record/day_summary.h"

#include "devserver/record/local_days.h"
#include "devserver/record/summary_columns.h"
#include "devserver/text/local_time_text.h"
#include "devserver/text/wrapped_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace devserver::record {
namespace {

// Sunday must stay first: c_encoding() counts from 0 for Sunday.
constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

std::string DateText(std::chrono::year_month_day date) {
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

const char* WeekdayName(std::chrono::year_month_day date) {
  return kWeekdays[std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding()];
}

// Past the day's own columns, each writer's column this wide at least.
constexpr std::size_t kCountWidth = 6;

}  // namespace

DaySummary::DaySummary(std::int64_t start_ticks, std::int32_t start_day,
                       std::optional<std::int64_t> game_day_ticks)
    : start_ticks_(start_ticks),
      game_day_ticks_(game_day_ticks),
      rows_{{LocalDate(start_ticks), start_ticks, start_day, start_day, start_day, 0, {}, {}}},
      next_day_(NextLocalDayStart(start_ticks)),
      seen_(start_day),
      seen_since_(start_ticks),
      standing_{{start_day, {0, start_ticks}}} {}

// Credits the value seen with the time since seen_since_. A value that returns within the day
// keeps its entry, so its times add up and `first` stays at its earliest instant.
void DaySummary::Stand(std::int64_t until) {
  Standing& standing = standing_.try_emplace(seen_, Standing{0, seen_since_}).first->second;
  standing.ticks += until - seen_since_;
  seen_since_ = until;
}

// The longest standing wins; of two that stood as long, the one that stood first that day.
void DaySummary::CloseDay() {
  const auto longest =
      std::max_element(standing_.begin(), standing_.end(), [](const auto& a, const auto& b) {
        // With 3 standing eight hours from midnight and 5 the next eight, the times tie and 3
        // compares greater for its earlier `first`.
        if (a.second.ticks != b.second.ticks) return a.second.ticks < b.second.ticks;
        return a.second.first > b.second.first;
      });
  rows_.back().most = longest->first;
}

// Expects the day before to be closed already, since standing_ is replaced. The value seen carries
// over with no time yet, counted from `begin`.
void DaySummary::OpenDay(std::int64_t begin, std::int32_t first) {
  rows_.push_back({LocalDate(begin), begin, first, first, seen_, 0, {}, {}});
  standing_ = {{seen_, {0, begin}}};
  seen_since_ = begin;
  next_day_ = NextLocalDayStart(begin);
}

void DaySummary::AdvanceTo(std::int64_t ticks) {
  // An instant exactly at midnight belongs to the new day. A quiet stretch of several days gets a
  // row for each; once next_day_ is empty, whatever follows stays in the last row.
  while (next_day_ && ticks >= *next_day_) {
    const std::int64_t start = *next_day_;
    Stand(start);
    CloseDay();
    OpenDay(start, rows_.back().last);
  }
}

void DaySummary::Record(const DayWrite& write) {
  AdvanceTo(write.ticks);
  // Taken only after AdvanceTo, which may grow rows_ and move its elements.
  Row& row = rows_.back();
  row.last = write.day;
  ++row.writes[write.writer];
  writers_.insert(write.writer);
}

void DaySummary::Seen(std::int64_t ticks, std::int32_t day) {
  AdvanceTo(ticks);
  if (day == seen_) return;
  // The old value must get its time before seen_ changes, or the new one would be credited with
  // it.
  Stand(ticks);
  seen_ = day;
  ++rows_.back().changes;
}

void DaySummary::Skip(std::int64_t from, std::int64_t to) {
  if (to <= from) return;
  AdvanceTo(from);
  Stand(from);
  if (!next_day_ || to < *next_day_) {
    // Within the day: the value seen goes on from `to`, the time between counted for none.
    seen_since_ = to;
    return;
  }
  const std::int32_t carried = rows_.back().last;
  const Row& current = rows_.back();
  // A day that an earlier jump landed on at this same instant saw no time pass and nothing
  // written: it is jumped over too, not a row of its own.
  if (rows_.size() > 1 && current.begin == from && current.writes.empty() && current.changes == 0) {
    const std::int64_t begin = current.begin;
    rows_.pop_back();
    JumpOver(begin, to, carried, rows_.back().skipped_through.has_value());
  } else {
    CloseDay();
    JumpOver(*next_day_, to, carried, false);
  }
  OpenDay(to, carried);
}

// The dates passed over whole, from the day that starts at `begin` to the one before the day
// of `to`, walked by the zone's own day starts: a date that the zone skips is not counted.
void DaySummary::JumpOver(std::int64_t begin, std::int64_t to, std::int32_t carried, bool merge) {
  std::int64_t days = 0;
  std::chrono::year_month_day last{};
  for (std::optional<std::int64_t> start = begin; start && *start < to;) {
    const std::optional<std::int64_t> after = NextLocalDayStart(*start);
    if (!after || *after > to) break;
    ++days;
    last = LocalDate(*start);
    start = after;
  }
  if (days == 0) return;
  if (merge) {
    rows_.back().skipped_through = last;
    rows_.back().skipped_days += days;
    return;
  }
  rows_.push_back({LocalDate(begin), begin, carried, carried, carried, 0, {}, last, days});
}

std::string DaySummary::RowText(const Row& row, const std::vector<std::size_t>& widths) const {
  if (row.skipped_through) {
    const std::int64_t days = row.skipped_days;
    return fmt::format("{} to {}: {} {} the clock jumped over", DateText(row.date),
                       DateText(*row.skipped_through), days, days == 1 ? "day" : "days");
  }
  std::string line = fmt::format("{} {:<4} {:>6} {:>6} {:>6} {:>7}", DateText(row.date),
                                 WeekdayName(row.date), row.first, row.last, row.most, row.changes);
  std::size_t column = 0;
  for (const std::string& writer : writers_) {
    const auto count = row.writes.find(writer);
    line += fmt::format(" {:>{}}", count == row.writes.end() ? 0 : count->second, widths[column++]);
  }
  return line;
}

// Writes at the run's very last instant, on a date the run spent no time in, are told here
// rather than in a row of no length; filled to 80 columns, however many writers wrote then.
std::vector<std::string> DaySummary::Notes(std::int64_t end_ticks, const Row* at_end) const {
  std::vector<std::string> notes;
  if (at_end != nullptr && !at_end->writes.empty()) {
    std::vector<std::string> pieces = {"at the last instant,",
                                       text::FormatLocalInstant(end_ticks) + ":",
                                       fmt::format("day {}", at_end->last)};
    for (const auto& [writer, count] : at_end->writes) {
      pieces.push_back(
          fmt::format("{}{} {},", pieces.size() == 3 ? "(" : "", SummaryColumn(writer), count));
    }
    pieces.back().back() = ')';
    notes = text::Filled(pieces, 2);
  }
  for (std::string& note : SummaryColumnNotes(writers_)) notes.push_back(std::move(note));
  if (game_day_ticks_) {
    for (std::string& line : text::Wrapped("game day:", GameDayText(*game_day_ticks_), 10)) {
      notes.push_back(std::move(line));
    }
  }
  return notes;
}

std::vector<std::string> DaySummary::Lines(std::int64_t end_ticks) const {
  DaySummary through = *this;
  through.AdvanceTo(end_ticks);
  // A jump may have landed past end_ticks; without the max, Stand would then take time away from
  // the value seen.
  through.Stand(std::max(end_ticks, through.seen_since_));
  through.CloseDay();
  std::optional<Row> at_end;
  // A run that ends exactly at midnight has just opened a day of no length: its row goes, but its
  // writes are kept for Notes. The only row stays even if the run took no time.
  if (through.rows_.size() > 1 && through.rows_.back().begin >= end_ticks) {
    at_end = std::move(through.rows_.back());
    through.rows_.pop_back();
  }
  std::vector<std::size_t> widths;
  std::string heading = fmt::format("{:<10} {:<4} {:>6} {:>6} {:>6} {:>7}", "date", "wday", "start",
                                    "end", "most", "changes");
  for (const std::string& writer : writers_) {
    const std::string_view column = SummaryColumn(writer);
    widths.push_back(std::max(column.size(), kCountWidth));
    heading += fmt::format(" {:>{}}", column, widths.back());
  }
  // The span on two lines, its ends one under the other: on one, with a weekday and offsets
  // as long as Wednesday's and Monrovia's mean time's, it would pass 80 columns.
  constexpr std::string_view kHead = "day numbers by local day, ";
  // The second line is padded to the width of kHead less the three characters of "to ", which puts
  // the two instants in the same column.
  std::vector<std::string> lines = {
      std::string(kHead) + text::FormatLocalInstant(start_ticks_),
      std::string(kHead.size() - 3, ' ') + "to " + text::FormatLocalInstant(end_ticks) + ":",
      heading};
  for (const Row& row : through.rows_) lines.push_back(RowText(row, widths));
  for (std::string& note : Notes(end_ticks, at_end ? &*at_end : nullptr)) {
    lines.push_back(std::move(note));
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
