/*
 * Writes the first line of each (address, kind) pair at once if the budget allows, and counts its
 * repeats until the pair's interval has passed. Two kinds of interval run side by side: each
 * pair's own, from `since`, and the one from lines_since_ for the line budget that the pairs
 * share. Note calls Expire first, so that an event is not counted into an interval already over.
 * Between events, the caller has to call Expire when NextCount falls due, or the counts wait.
 */
#include "devserver/rcon/log_limiter.h"

#include <fmt/format.h>

namespace devserver::rcon {

void LogLimiter::Note(const std::string& address, const std::string& kind,
                      spdlog::level::level_enum level, const std::string& line,
                      Clock::time_point now) {
  Expire(now);
  const auto found = kinds_.find({address, kind});
  if (found != kinds_.end()) {
    ++found->second.held;
    return;
  }
  if (kinds_.size() >= policy_.max_kinds) {
    ++left_out_;
    return;
  }
  kinds_.emplace(std::pair{address, kind}, Kind{level, now});
  Spend(level, line, 1, now);
}

void LogLimiter::Expire(Clock::time_point now) {
  // The budget is renewed before the loop below, so the counts written there draw on the new
  // interval's lines.
  if (lines_since_ && now - *lines_since_ >= policy_.interval) {
    if (left_out_ > 0) {
      write_(spdlog::level::warn, fmt::format("rcon: {} more {} left out of the log within {}",
                                              left_out_, policy_.left_out, Seconds()));
    }
    lines_since_.reset();
    lines_ = 0;
    left_out_ = 0;
  }
  for (auto it = kinds_.begin(); it != kinds_.end();) {
    const auto& [key, kind] = *it;
    if (now - kind.since < policy_.interval) {
      ++it;
      continue;
    }
    // With a 10 s interval, a line at 0 s and three repeats by 9 s give "(3 more within 10 s)" at
    // the first Expire from 10 s on.
    if (kind.held > 0) {
      const std::string from = key.first.empty() ? "" : " " + key.first;
      Spend(kind.level,
            fmt::format("rcon{}: {} ({} more within {})", from, key.second, kind.held, Seconds()),
            kind.held, now);
    }
    it = kinds_.erase(it);
  }
}

void LogLimiter::Flush(Clock::time_point now) {
  // Looking one interval ahead makes the pairs and the line budget fall due whatever their age.
  Expire(now + policy_.interval);
  if (left_out_ > 0) {
    write_(spdlog::level::warn,
           fmt::format("rcon: {} more {} left out of the log", left_out_, policy_.left_out));
  }
  lines_since_.reset();
  lines_ = 0;
  left_out_ = 0;
}

std::optional<LogLimiter::Clock::time_point> LogLimiter::NextCount() const {
  std::optional<Clock::time_point> next;
  const auto sooner = [&next](Clock::time_point when) {
    if (!next || when < *next) next = when;
  };
  for (const auto& [key, kind] : kinds_) {
    if (kind.held > 0) sooner(kind.since + policy_.interval);
  }
  if (lines_since_ && left_out_ > 0) sooner(*lines_since_ + policy_.interval);
  return next;
}

void LogLimiter::Spend(spdlog::level::level_enum level, const std::string& line, long long events,
                       Clock::time_point now) {
  if (!lines_since_) lines_since_ = now;
  if (lines_ >= policy_.max_lines) {
    // A count line that finds no room stands for all its events: 7 held repeats add 7 here.
    left_out_ += events;
    return;
  }
  ++lines_;
  write_(level, line);
}

std::string LogLimiter::Seconds() const {
  return fmt::format("{} s",
                     std::chrono::duration_cast<std::chrono::seconds>(policy_.interval).count());
}

}  // namespace devserver::rcon
