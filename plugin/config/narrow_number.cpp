#include "config/narrow_number.h"

#include <cmath>

namespace {

// C++20 defines the conversion to a signed type as the two's complement reading.
std::int32_t LowBits(std::uint64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::int32_t Truncate(double value) {
  const double truncated = std::trunc(value);
  // Also false for NaN, so every value outside the range takes the one defined answer.
  if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0)) return INT32_MIN;
  return static_cast<std::int32_t>(truncated);
}

}  // namespace

std::int32_t NarrowToDayNumber(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? 1 : 0;
    case nlohmann::json::value_t::number_integer:
      return LowBits(static_cast<std::uint64_t>(value.get<std::int64_t>()));
    case nlohmann::json::value_t::number_unsigned:
      return LowBits(value.get<std::uint64_t>());
    case nlohmann::json::value_t::number_float:
      return Truncate(value.get<double>());
    default:
      // The library raises its own "type must be number, but is ..." for every other kind.
      return value.get<std::int32_t>();
  }
}
