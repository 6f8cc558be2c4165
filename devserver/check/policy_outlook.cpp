/*
 * Puts the recorded writes of a run into sentences for an administrator: a line for each
 * registered policy, and the conflicts between them. Both work on pointers into the run's writes,
 * grouped by writer or by tick, so the run has to stay unchanged while they are in use. The
 * grouping relies on the writes being in time order, with those of one tick next to each other.
 * Conflicts are sought within a tick, then from tick to tick, then in the resets alone.
 */
#include "devserver/check/policy_outlook.h"

#include "devserver/text/duration_text.h"
#include "devserver/text/local_time_text.h"
#include "horolane/policies.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

namespace devserver::check {
namespace {

using Write = PluginRun::Write;

constexpr const char* kResetDays = horolane::policy::kResetDays.id;
constexpr const char* kDayToReset = horolane::setting::kDayToReset.name;

std::vector<const Write*> WritesOf(const PluginRun& run, const std::string& id) {
  std::vector<const Write*> writes;
  for (const Write& write : run.writes) {
    if (write.writer == id) writes.push_back(&write);
  }
  return writes;
}

std::string Span(const PluginRun& run) { return text::FormatDuration(run.end - run.start); }

std::string Times(int times) { return times == 1 ? "once" : fmt::format("{} times", times); }

// Needs at least two writes, since with fewer no gap is measured and the starting values would be
// printed. PolicyLine handles none and one itself, and AddRepeatedResets has two repeats by the
// time it asks. Gaps of 1 and 2 minutes give a range from the one to the other.
std::string Spacing(const std::vector<const Write*>& writes) {
  std::int64_t shortest = INT64_MAX;
  std::int64_t longest = 0;
  for (std::size_t i = 1; i < writes.size(); ++i) {
    shortest = std::min(shortest, writes[i]->at - writes[i - 1]->at);
    longest = std::max(longest, writes[i]->at - writes[i - 1]->at);
  }
  if (shortest == longest) return "every " + text::FormatDuration(shortest);
  return fmt::format("every {} to {}", text::FormatDuration(shortest),
                     text::FormatDuration(longest));
}

// "7 from <first>; 1 from <the change>", a few changes at most.
std::string Values(const std::vector<const Write*>& writes) {
  constexpr int kChangesShown = 3;
  std::string values =
      fmt::format("{} from {}", writes.front()->value, text::FormatLocalTime(writes.front()->at));
  int changes = 0;
  // A change is a value unlike the one just before it, so a return to an earlier value counts
  // again. The values 7, 1, 7, 1, 7, 1 hold five changes: three are written out and the rest
  // become "2 changes more".
  for (std::size_t i = 1; i < writes.size(); ++i) {
    if (writes[i]->value == writes[i - 1]->value) continue;
    if (++changes <= kChangesShown) {
      values += fmt::format("; {} from {}", writes[i]->value, text::FormatLocalTime(writes[i]->at));
    }
  }
  if (changes > kChangesShown) values += fmt::format("; {} changes more", changes - kChangesShown);
  return values;
}

std::string PolicyLine(const PluginReading& reading, const PluginRun& run, const std::string& id) {
  const std::vector<const Write*> writes = WritesOf(run, id);
  if (writes.empty()) {
    std::string why;
    // Only resetdays gets a reason for its silence, and only when the reading has a number for its
    // limit; another policy's line ends without one.
    if (id == kResetDays && reading.Number(kDayToReset)) {
      why = fmt::format(": the day number stays below {}", *reading.Number(kDayToReset));
    }
    return fmt::format("{:<14} writes nothing over the next {}{}", id, Span(run), why);
  }
  if (writes.size() == 1) {
    return fmt::format("{:<14} writes {} once, at {}", id, writes.front()->value,
                       text::FormatLocalTime(writes.front()->at));
  }
  return fmt::format("{:<14} writes {}, {}", id, Values(writes), Spacing(writes));
}

// The writes of each tick, in the order the host made them.
std::vector<std::vector<const Write*>> Ticks(const PluginRun& run) {
  std::vector<std::vector<const Write*>> ticks;
  for (const Write& write : run.writes) {
    // A group is opened only when there is a write to put in it, so no group is empty and the
    // callers can take front() and back() unasked. A tick without writes has no group.
    if (ticks.empty() || ticks.back().front()->tick_index != write.tick_index) ticks.emplace_back();
    ticks.back().push_back(&write);
  }
  return ticks;
}

// One kind of overwriting, kept under the pair (writer whose value was lost, writer whose value
// stood). The values and the instant are those of the first case; only the count grows.
struct Overwrite {
  std::int32_t lost;
  std::int32_t stood;
  int times = 0;
  std::int64_t first = 0;
};
using Pairs = std::map<std::pair<std::string, std::string>, Overwrite>;

void Count(Pairs& pairs, const Write& lost, const Write& stood) {
  // try_emplace leaves an existing entry as it is, so later cases with other values add to the
  // count without changing the values told. A new entry starts at 0 and is raised to 1 below.
  Overwrite& overwrite =
      pairs
          .try_emplace({lost.writer, stood.writer}, Overwrite{lost.value, stood.value, 0, stood.at})
          .first->second;
  ++overwrite.times;
}

// Within one tick: every write that another writer's later value replaces unseen.
void AddUnseen(const PluginRun& run, const std::vector<std::vector<const Write*>>& ticks,
               std::vector<std::string>& conflicts) {
  Pairs unseen;
  for (const auto& tick : ticks) {
    // Each write is held against the tick's last one, not against its neighbour. With A writing 5,
    // B 7 and C 7, only A's is counted, as lost to C; B's value is the one that stands. A writer
    // replacing its own value is no conflict.
    for (std::size_t i = 0; i + 1 < tick.size(); ++i) {
      if (tick[i]->value != tick.back()->value && tick[i]->writer != tick.back()->writer) {
        Count(unseen, *tick[i], *tick.back());
      }
    }
  }
  for (const auto& [who, overwrite] : unseen) {
    const std::size_t writes = WritesOf(run, who.first).size();
    // The count is for one pair, the writes are all of the loser's. Three losses to the same
    // writer out of three writes give "never stands"; two to one writer and one to another give
    // two sentences of the other form.
    if (static_cast<std::size_t>(overwrite.times) == writes) {
      conflicts.push_back(fmt::format(
          "{}'s {} never stands: {} writes {} after it in the same tick, at each of its {} writes",
          who.first, overwrite.lost, who.second, overwrite.stood, writes));
    } else {
      conflicts.push_back(fmt::format(
          "{}'s {} is overwritten unseen by {}'s {} in the same tick at {} of its {} writes, "
          "first at {}",
          who.first, overwrite.lost, who.second, overwrite.stood, overwrite.times, writes,
          text::FormatLocalTime(overwrite.first)));
    }
  }
}

// From tick to tick: the value that stands after one policy's tick replaced by another's.
void AddTurns(const PluginRun& run, const std::vector<std::vector<const Write*>>& ticks,
              std::vector<std::string>& conflicts) {
  Pairs turns;
  const Write* stands = nullptr;
  for (const auto& tick : ticks) {
    // Only the last write of a tick lasts until the next, so it alone is compared with the value
    // left by the previous tick that had writes.
    const Write* now = tick.back();
    if (stands && stands->writer != now->writer && stands->value != now->value) {
      Count(turns, *stands, *now);
    }
    stands = now;
  }
  for (const auto& [who, overwrite] : turns) {
    // Ticks that end with A 7, B 1, A 7, B 1 count two for (A, B) and one for (B, A). Both entries
    // exist, so the pair is told as alternating between 7 and 1, with 3 changes.
    const auto back = turns.find({who.second, who.first});
    if (back != turns.end()) {
      if (who.first > who.second) continue;  // told once, for the pair
      conflicts.push_back(fmt::format(
          "{} and {} overwrite each other: the day number players see alternates between {} and "
          "{}, {} changes over the next {}",
          who.first, who.second, overwrite.lost, overwrite.stood,
          overwrite.times + back->second.times, Span(run)));
    } else {
      conflicts.push_back(fmt::format("{} writes {} over {}'s {}, {} over the next {}, first at {}",
                                      who.second, overwrite.stood, who.first, overwrite.lost,
                                      Times(overwrite.times), Span(run),
                                      text::FormatLocalTime(overwrite.first)));
    }
  }
}

// resetdays finding its own value at or above its limit, check after check.
void AddRepeatedResets(const PluginReading& reading, const PluginRun& run,
                       std::vector<std::string>& conflicts) {
  const std::vector<const Write*> resets = WritesOf(run, kResetDays);
  // A reset whose value equals the day it replaced changed nothing. Resets of 7 to 1, 1 to 1 and 1
  // to 1 make two such writes.
  const auto again = std::count_if(resets.begin(), resets.end(), [](const Write* write) {
    return write->value == write->before;
  });
  // A single repeat is not reported. The spacing given in the message is that of all the resets,
  // not of the repeats alone.
  if (again < 2) return;
  conflicts.push_back(fmt::format(
      "{} writes {} over the {} that already stands, {} times over the next {} ({}): {} is "
      "itself at or above its limit {}",
      kResetDays, resets.back()->value, resets.back()->value, again, Span(run), Spacing(resets),
      resets.back()->value,
      reading.Number(kDayToReset) ? fmt::format("{}", *reading.Number(kDayToReset)) : "(unknown)"));
}

}  // namespace

std::vector<std::string> PoliciesOf(const PluginReading& reading, const PluginRun& run) {
  std::vector<std::string> lines;
  // Goes by the registered timers and not by the writers seen, so a policy that wrote nothing
  // still gets its line.
  for (const std::string& id : reading.timers) lines.push_back(PolicyLine(reading, run, id));
  return lines;
}

std::vector<std::string> ConflictsOf(const PluginReading& reading, const PluginRun& run) {
  const std::vector<std::vector<const Write*>> ticks = Ticks(run);
  std::vector<std::string> conflicts;
  AddUnseen(run, ticks, conflicts);
  AddTurns(run, ticks, conflicts);
  AddRepeatedResets(reading, run, conflicts);
  return conflicts;
}

}  // namespace devserver::check
