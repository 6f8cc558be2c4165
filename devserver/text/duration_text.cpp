#include "devserver/text/duration_text.h"

#include "platform/wall_clock.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <string>

namespace devserver::text {
namespace {

constexpr double kMaxSeconds = 36'525.0 * 86'400;  // a hundred years

// The units a duration is written in, largest first. A year is 365 days.
struct WrittenUnit {
  std::string_view name;
  double seconds;
};

constexpr WrittenUnit kWrittenUnits[] = {{"y", 365.0 * 86'400}, {"w", 7.0 * 86'400},
                                         {"d", 86'400.0},       {"h", 3600.0},
                                         {"m", 60.0},           {"s", 1.0}};

// Where `unit` stands among the written units, or none.
std::optional<std::size_t> UnitRank(std::string_view unit) {
  for (std::size_t rank = 0; rank < std::size(kWrittenUnits); ++rank) {
    if (kWrittenUnits[rank].name == unit) return rank;
  }
  return std::nullopt;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Unit {
  const char* name;
  double seconds;
};

// Largest first, since FormatDuration takes the first unit that fits. "20 min" is output only:
// ParseDuration reads "20m".
constexpr Unit kUnits[] = {{"d", 86'400.0}, {"h", 3600.0}, {"min", 60.0}, {"s", 1.0}};

std::string TwoDecimals(double amount) {
  std::string text = fmt::format("{:.2f}", amount);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

std::optional<std::int64_t> ParseDuration(std::string_view text) {
  // Terms of a number and a unit, each unit once and the larger first ("1y2w", "12h30m"); a
  // bare number alone is seconds. Each number starts with a digit: no sign, no "inf", no
  // exponent.
  if (text.empty()) return std::nullopt;
  double seconds = 0;
  std::size_t next_rank = 0;  // the largest unit still allowed
  while (!text.empty()) {
    if (!IsDigit(text.front())) return std::nullopt;
    double amount = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), amount, std::chars_format::fixed);
    if (error != std::errc()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (text.empty()) {
      if (next_rank != 0) return std::nullopt;  // "12h30": thirty what?
      seconds = amount;
      break;
    }
    std::size_t unit_length = 0;
    while (unit_length < text.size() && !IsDigit(text[unit_length])) ++unit_length;
    const auto rank = UnitRank(text.substr(0, unit_length));
    if (!rank || *rank < next_rank) return std::nullopt;
    seconds += amount * kWrittenUnits[*rank].seconds;
    next_rank = *rank + 1;
    text.remove_prefix(unit_length);
  }
  if (!(seconds > 0) || seconds > kMaxSeconds) return std::nullopt;
  return static_cast<std::int64_t>(std::llround(seconds * platform::kTicksPerSecond));
}

std::string FormatDuration(std::int64_t ticks) {
  const double seconds = static_cast<double>(ticks) / platform::kTicksPerSecond;
  for (const Unit& unit : kUnits) {
    if (seconds >= unit.seconds) return TwoDecimals(seconds / unit.seconds) + " " + unit.name;
  }
  // Only lengths under one second get here; zero gives "0 s".
  return TwoDecimals(seconds) + " s";
}

}  // namespace devserver::text
