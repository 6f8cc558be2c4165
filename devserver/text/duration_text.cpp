/*
 * Converts between typed lengths of time and wall-clock ticks, with seconds as a double in
 * between. Parsing splits the text into a number and a unit suffix; formatting picks a unit from a
 * table.
 */
#include "devserver/text/duration_text.h"

#include "platform/wall_clock.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <string>

namespace devserver::text {
namespace {

constexpr double kMaxSeconds = 36'525.0 * 86'400;  // a hundred years

std::optional<double> UnitSeconds(std::string_view unit) {
  if (unit.empty() || unit == "s") return 1.0;
  if (unit == "m") return 60.0;
  if (unit == "h") return 3600.0;
  if (unit == "d") return 86'400.0;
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
  // A number that starts with a digit: no sign, no "inf", no exponent.
  if (text.empty() || !IsDigit(text.front())) return std::nullopt;
  double amount = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), amount, std::chars_format::fixed);
  if (error != std::errc()) return std::nullopt;
  // The whole rest must be a unit: "1.5d" leaves "d" and gives 129600 seconds, "1e3" leaves "e3"
  // and is refused.
  const auto unit = UnitSeconds(text.substr(static_cast<std::size_t>(end - text.data())));
  if (!unit) return std::nullopt;
  const double seconds = amount * *unit;
  // Zero is refused too. The upper bound, about 3.2e9 seconds, keeps the tick count far inside 64
  // bits for llround.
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
