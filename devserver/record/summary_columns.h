#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace devserver::record {

// The summary's column for a writer: short, so that every policy and the game's counter fit
// in 80 columns beside the day's own columns ("week" for forceweekday); a writer it does not
// know keeps its name.
std::string_view SummaryColumn(std::string_view writer);

// The lines under the table that say what its short columns stand for, and, where the game's
// counter wrote, why `changes` counts its moves; filled to 80 columns.
std::vector<std::string> SummaryColumnNotes(const std::set<std::string>& writers);

// The game's day length a run used, as the summary and the chart tell it: "every 2 min
// (--day-seconds 120)", or "never (--day-seconds 0)" when the counter stood still. A preview
// differs with it, so a reader must see which one it was.
std::string GameDayText(std::int64_t game_day_ticks);

}  // namespace devserver::record
