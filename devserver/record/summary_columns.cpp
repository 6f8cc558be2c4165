/*
 * Turns writer ids into short column names, builds the notes that explain them and words the
 * game's day length. One table made at compile time serves both the column lookup and the legend,
 * so a heading and its note cannot disagree. A writer outside the table passes through under its
 * own name and gets no legend entry.
 */
#include "devserver/record/summary_columns.h"

#include "devserver/record/day_write.h"
#include "devserver/text/duration_text.h"
#include "devserver/text/wrapped_text.h"
#include "horolane/policies.h"
#include "platform/wall_clock.h"

#include <fmt/format.h>

#include <array>
#include <utility>

namespace devserver::record {
namespace {

struct Column {
  std::string_view writer;
  std::string_view column;
  std::string_view meaning;
};

// Each of the plugin's policies under its short name, and the game's counter.
constexpr std::array<Column, horolane::kPolicies.size() + 1> kColumns = [] {
  // One slot more than there are policies; the loop leaves the last one for the game's counter.
  std::array<Column, horolane::kPolicies.size() + 1> columns{};
  for (std::size_t i = 0; i < horolane::kPolicies.size(); ++i) {
    const horolane::Policy& policy = horolane::kPolicies[i];
    columns[i] = {policy.id, policy.short_name, policy.id};
  }
  columns.back() = {kGameWriter, "game", "the game's own counter"};
  return columns;
}();

}  // namespace

std::string_view SummaryColumn(std::string_view writer) {
  for (const Column& known : kColumns) {
    if (known.writer == writer) return known.column;
  }
  // This view is the caller's own text, so it lives only as long as what was passed in.
  return writer;
}

std::vector<std::string> SummaryColumnNotes(const std::set<std::string>& writers) {
  std::string legend;
  // The set is the outer loop, so the legend follows the writers' sorted order, not the table's.
  for (const std::string& writer : writers) {
    for (const Column& known : kColumns) {
      if (known.writer != writer) continue;
      legend += (legend.empty() ? "" : ", ") + std::string(known.column) + " = " +
                std::string(known.meaning);
    }
  }
  std::vector<std::string> notes;
  if (!legend.empty()) notes = text::Wrapped("writes:", legend, 8);
  if (writers.contains(kGameWriter)) {
    // The counter's move and the policy's answer a tick later are two changes players saw.
    for (std::string& line : text::Wrapped(
             "changes:",
             "how often the day players see changed. The game's own counter shows the next day "
             "every --day-seconds until a policy puts it back a tick later: each move and each "
             "return counts.",
             9)) {
      notes.push_back(std::move(line));
    }
  }
  return notes;
}

std::string GameDayText(std::int64_t game_day_ticks) {
  // Dividing as double keeps fractions of a second, so a day of 1.5 seconds reads "1.5" and not
  // "1".
  const std::string option = fmt::format(
      "(--day-seconds {:g})", static_cast<double>(game_day_ticks) / platform::kTicksPerSecond);
  if (game_day_ticks <= 0) return "never " + option;
  return "every " + text::FormatDuration(game_day_ticks) + " " + option;
}

}  // namespace devserver::record
