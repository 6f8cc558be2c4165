/*
 * Works out from a parsed document the settings and the failure text that the configuration
 * reading should give, without calling that reading. A Reading takes the keys in a fixed order and
 * stops at the first value of a wrong kind, so later fields keep their defaults. The type errors
 * are spelled as nlohmann::json words them, because the fuzzer compares whole messages.
 */
#include "fuzz/config_model.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace fuzz {
namespace {

using Json = nlohmann::json;
using Kind = Json::value_t;

std::string KindName(const Json& value) {
  switch (value.type()) {
    case Kind::null:
      return "null";
    case Kind::object:
      return "object";
    case Kind::array:
      return "array";
    case Kind::string:
      return "string";
    case Kind::boolean:
      return "boolean";
    case Kind::number_integer:
    case Kind::number_unsigned:
    case Kind::number_float:
      return "number";
    case Kind::binary:
      return "binary";
    case Kind::discarded:
      return "discarded";
  }
  return "?";
}

std::string TypeError(int id, const std::string& text) {
  return "[json.exception.type_error." + std::to_string(id) + "] " + text;
}

// Two's complement of the low 32 bits, spelled out with arithmetic on the unsigned value.
std::int32_t LowWord(std::uint64_t bits) {
  const std::uint64_t low = bits % 4294967296u;
  // The subtraction runs in 64 bits, where it cannot overflow: 4294967295 is past 2^31, so
  // 4294967296 comes off and -1 is left.
  return low >= 2147483648u ? static_cast<std::int32_t>(static_cast<std::int64_t>(low) - 4294967296)
                            : static_cast<std::int32_t>(low);
}

std::int32_t TowardZero(double value) {
  // Casting a double whose whole part does not fit is undefined, so NaN and both far ends give
  // INT32_MIN, 3e9 included. The lower bound is one further out because -2147483648.5 still
  // truncates to a value that fits.
  if (std::isnan(value) || value <= -2147483649.0 || value >= 2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

std::int32_t DayNumberOf(const Json& value) {
  switch (value.type()) {
    case Kind::boolean:
      return value.get<bool>() ? 1 : 0;
    case Kind::number_integer:
      // The conversion to unsigned wraps modulo 2^64 and leaves the low 32 bits as they were, so
      // -1 comes back from LowWord as -1.
      return LowWord(static_cast<std::uint64_t>(value.get<std::int64_t>()));
    case Kind::number_unsigned:
      return LowWord(value.get<std::uint64_t>());
    // Number has already turned away everything but numbers and booleans, so only floating-point
    // values get here.
    default:
      return TowardZero(value.get<double>());
  }
}

// A boolean passes for a number, so true as a day reads as 1; Switch grants no such leeway the
// other way round.
bool IsNumberKind(const Json& value) { return value.is_number() || value.is_boolean(); }

// Each key in file order: the first value of a kind the key does not take ends the reading.
class Reading {
 public:
  explicit Reading(const Json& document) : document_(document) {}

  bool Switch(const char* key, bool& field) {
    const Json& value = Member(key);
    if (!value.is_boolean()) return Fail("type must be boolean, but is " + KindName(value));
    field = value.get<bool>();
    return true;
  }

  bool Number(const char* key, std::int32_t& field) {
    const Json& value = Member(key);
    if (!IsNumberKind(value)) return Fail("type must be number, but is " + KindName(value));
    field = DayNumberOf(value);
    return true;
  }

  std::string message;

 private:
  // A missing key reads as null and so fails with "but is null". The null is a static member
  // because the returned reference must outlive the call.
  const Json& Member(const char* key) {
    const auto found = document_.find(key);
    return found != document_.end() ? *found : kNull;
  }

  // Returns false so that a caller can return the failure directly and end the chain of keys in
  // JudgeSettings.
  bool Fail(const std::string& text) {
    message = TypeError(302, text);
    return false;
  }

  static inline const Json kNull = nullptr;
  const Json& document_;
};

}  // namespace

SettingsVerdict JudgeSettings(const Json& document) {
  SettingsVerdict verdict;
  if (!document.is_object()) {
    verdict.expected_message =
        TypeError(305, "cannot use operator[] with a string argument with " + KindName(document));
    return verdict;
  }
  DaySettingsRecord& s = verdict.settings;
  Reading reading(document);
  // The order of the && chain is the order of reading: with a string under DayToForce, ForceDay is
  // already set, while DayToForce and the fields after it keep their defaults.
  const bool complete = reading.Switch("ForceDay", s.ForceDay) &&
                        reading.Number("DayToForce", s.DayToForce) &&
                        reading.Switch("FollowWeekCycle", s.FollowWeekCycle) &&
                        reading.Switch("ResetWhenReachDay", s.ResetWhenReachDay) &&
                        reading.Number("DayToReset", s.DayToReset) &&
                        reading.Number("DayToSetWhenReset", s.DayToSetWhenReset);
  if (!complete) verdict.expected_message = reading.message;
  return verdict;
}

SwitchVerdict JudgeMonthDaySwitch(const Json& document) {
  const auto found = document.find("FollowMonthDayNumber");
  // Unlike the keys of JudgeSettings, this one may be absent: the verdict is then false with no
  // message.
  if (found == document.end()) return {};
  if (!found->is_boolean()) {
    return {false, TypeError(302, "type must be boolean, but is " + KindName(*found))};
  }
  return {found->get<bool>(), ""};
}

bool IsListedParseFailure(const Json::exception& failure) {
  const std::string_view text = failure.what();
  if (dynamic_cast<const Json::parse_error*>(&failure) != nullptr) {
    if (failure.id != 101) return false;
    if (!text.starts_with("[json.exception.parse_error.101] parse error at line ")) return false;
    for (const char* context : {"value", "object key", "object separator", "array", "object"}) {
      // The " - " after the context keeps "object" from matching a message about an "object key"
      // or "object separator".
      if (text.find(std::string(": syntax error while parsing ") + context + " - ") !=
          std::string_view::npos) {
        return true;
      }
    }
    return false;
  }
  if (dynamic_cast<const Json::out_of_range*>(&failure) != nullptr) {
    return failure.id == 406 &&
           text.starts_with("[json.exception.out_of_range.406] number overflow parsing '") &&
           text.ends_with("'");
  }
  return false;
}

bool SameSettings(const DaySettingsRecord& a, const DaySettingsRecord& b) {
  return a.ForceDay == b.ForceDay && a.DayToForce == b.DayToForce &&
         a.FollowWeekCycle == b.FollowWeekCycle && a.ResetWhenReachDay == b.ResetWhenReachDay &&
         a.DayToReset == b.DayToReset && a.DayToSetWhenReset == b.DayToSetWhenReset;
}

}  // namespace fuzz
