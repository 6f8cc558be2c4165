#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include <spdlog/common.h>

namespace devserver::rcon {

// Log lines that anyone who can reach the port can cause, held to a bounded rate. Of each
// kind of line from one address, the first in an interval is written and the rest are counted,
// to be written as one line with the count once the interval has passed. Over all addresses
// at most `max_lines` lines go out an interval, and one more with the count of the events
// left out past that, or past `max_kinds` kinds at once: any span of one interval holds at
// most twice that. The caller gives the time of every event, so the limiter runs as well on
// virtual time as on the steady clock.
class LogLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  using Write = std::function<void(spdlog::level::level_enum level, const std::string& line)>;

  struct Policy {
    Clock::duration interval = std::chrono::seconds(10);
    std::size_t max_lines = 40;
    std::size_t max_kinds = 256;
    // What the count of the lines left out stands for.
    const char* left_out = "events about connections";
  };

  LogLimiter(Policy policy, Write write) : policy_(policy), write_(std::move(write)) {}

  // `line` in full, or counted under (`address`, `kind`); `kind` is the line less what
  // changes from one connection to the next, such as the peer's port.
  void Note(const std::string& address, const std::string& kind, spdlog::level::level_enum level,
            const std::string& line, Clock::time_point now);
  // Writes the counts of the intervals that have passed by `now`.
  void Expire(Clock::time_point now);
  // Writes every count, as far as one more interval's lines allow, and the number of the
  // events left out past that: for the end of the run.
  void Flush(Clock::time_point now);
  // When Expire has a count to write next; none when nothing is counted.
  std::optional<Clock::time_point> NextCount() const;

 private:
  struct Kind {
    spdlog::level::level_enum level;
    Clock::time_point since;
    long long held = 0;
  };

  // Writes `line`, which stands for `events`, unless the interval's lines are spent.
  void Spend(spdlog::level::level_enum level, const std::string& line, long long events,
             Clock::time_point now);
  std::string Seconds() const;

  Policy policy_;
  Write write_;
  std::map<std::pair<std::string, std::string>, Kind> kinds_;
  std::optional<Clock::time_point> lines_since_;  // the interval that `lines_` belongs to
  std::size_t lines_ = 0;
  long long left_out_ = 0;  // events over the budget, or of a kind there was no room for
};

}  // namespace devserver::rcon
