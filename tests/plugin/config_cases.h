/*
 * Supplies a table of whole configuration files, each with the day that a load must yield or the
 * exact error it must fail with. ConfigCases() builds the entries through Reads and Fails, mostly
 * from the text that ForceDayConfig makes around one value, and puts the messages together from
 * shared beginnings. The parameterized load test places each file, loads the plugin and then
 * either fires the timers and compares the day, or compares the message and the exception's class.
 * The expected messages are matched in full, so they depend on the JSON library's wording.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

// A configuration with "ForceDay" on, so that a load shows the "DayToForce" it read at the
// first firing of the timers.
inline std::string ForceDayConfig(const std::string& day_to_force) {
  // The value is pasted in as raw JSON, neither quoted nor checked, which lets callers pass "7.9",
  // "[5]" or "null". A JSON string must bring its own quotes, as "\"5\"" does.
  return R"({"ForceDay": true, "DayToForce": )" + day_to_force +
         R"(, "FollowWeekCycle": false, "ResetWhenReachDay": false, "DayToReset": 365, "DayToSetWhenReset": 1})";
}

// Either `day_to_force` is set and both error texts are empty, or it is empty and both are filled;
// the load test chooses its branch by `day_to_force` alone.
struct ConfigCase {
  // Also becomes the suffix of the gtest name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::optional<std::string> file;  // nullopt: there is no file
  std::optional<std::int32_t> day_to_force;
  std::string error;       // the exact message when the reading fails
  // Compared as the ending "::" + this, so give the bare class name.
  std::string error_type;  // the exception's class, without namespaces
};

// gtest finds this by argument-dependent lookup. Without it a failure would show the object's raw
// bytes instead of the case.
inline void PrintTo(const ConfigCase& c, std::ostream* out) { *out << c.name; }

inline ConfigCase Reads(const char* name, std::string file, std::int32_t day_to_force) {
  return {name, std::move(file), day_to_force, "", ""};
}

// Takes an optional file, unlike Reads, because a missing file can only be a failure.
inline ConfigCase Fails(const char* name, std::optional<std::string> file, std::string error,
                        std::string error_type) {
  return {name, std::move(file), std::nullopt, std::move(error), std::move(error_type)};
}

// The type found is appended by each case. A missing key is reported as "null", so "{}" and a
// misspelt key give the same message as a null value.
inline const std::string kTypeError302Boolean =
    "[json.exception.type_error.302] type must be boolean, but is ";
inline const std::string kTypeError302Number =
    "[json.exception.type_error.302] type must be number, but is ";
// For documents that are neither an object nor null, such as "[]" or "42". A null document ends in
// the 302 message instead, like an empty object.
inline const std::string kTypeError305 =
    "[json.exception.type_error.305] cannot use operator[] with a string argument with ";
// Line and column follow, both counted from 1. In "syntax_error_later" the 7 that stands where a
// colon belongs is the 33rd character, hence column 33.
inline const std::string kParseError101 = "[json.exception.parse_error.101] parse error at line ";

// `levels` arrays and objects, one in the other.
inline std::string Nested(int levels) {
  // Even levels are arrays and odd ones objects, and each closing goes in front of the earlier
  // ones so that the innermost closes first. Nested(2) gives [{"x": 1}].
  std::string opening, closing;
  for (int level = 0; level < levels; ++level) {
    opening += level % 2 == 0 ? "[" : R"({"x": )";
    closing.insert(0, level % 2 == 0 ? "]" : "}");
  }
  return opening + "1" + closing;
}

// Every file the configuration reading can meet, and what it makes of each.
inline std::vector<ConfigCase> ConfigCases() {
  // The base that several cases alter. substr(1) drops its opening brace so that other members can
  // go in front; substr(1, size - 2) drops both braces, so the duplicate case holds DayToForce as
  // 3, 7 and 9 in turn and must read 9. Text appended after the closing brace must not be read at
  // all.
  const std::string good = ForceDayConfig("7");
  // Integers keep their low 32 bits: 3000000000 - 4294967296 gives -1294967296. Floats are
  // truncated toward zero first, and one still out of range gives the lowest value: 2147483647.9
  // reads as 2147483647, but 3e9 as -2147483648. An integer past 64 bits is parsed as a float, so
  // 18446744073709551615 gives -1 and the next number the lowest value. That value is spelt
  // -2147483647 - 1 because 2147483648 does not fit a 32-bit int.
  return {
      Fails("no_file", std::nullopt, "Can't open config.json", "runtime_error"),
      Fails("empty_file", "",
            kParseError101 +
                "1, column 1: syntax error while parsing value - unexpected end of input; "
                "expected '[', '{', or a literal",
            "parse_error"),
      Fails("null", "null", kTypeError302Boolean + "null", "type_error"),
      Fails("empty_object", "{}", kTypeError302Boolean + "null", "type_error"),
      Fails("array", "[]", kTypeError305 + "array", "type_error"),
      Fails("number", "42", kTypeError305 + "number", "type_error"),
      Fails("string_document", "\"x\"", kTypeError305 + "string", "type_error"),
      Fails(
          "switch_as_number",
          R"({"ForceDay": 1, "DayToForce": 7, "FollowWeekCycle": false, "ResetWhenReachDay": false, "DayToReset": 365, "DayToSetWhenReset": 1})",
          kTypeError302Boolean + "number", "type_error"),
      Fails(
          "switch_as_string",
          R"({"ForceDay": "true", "DayToForce": 7, "FollowWeekCycle": false, "ResetWhenReachDay": false, "DayToReset": 365, "DayToSetWhenReset": 1})",
          kTypeError302Boolean + "string", "type_error"),
      Fails(
          "other_letter_case",
          R"({"ForceDAY": true, "DayToForce": 7, "FollowWeekCycle": false, "ResetWhenReachDay": false, "DayToReset": 365, "DayToSetWhenReset": 1})",
          kTypeError302Boolean + "null", "type_error"),
      Reads("plain", good, 7),
      Reads("number_true", ForceDayConfig("true"), 1),
      Reads("number_false", ForceDayConfig("false"), 0),
      Reads("fraction_truncated", ForceDayConfig("7.9"), 7),
      Reads("negative_fraction_truncated", ForceDayConfig("-7.9"), -7),
      Reads("exponent", ForceDayConfig("1e2"), 100),
      Reads("low_bits_of_4294967297", ForceDayConfig("4294967297"), 1),
      Reads("low_bits_of_4294967295", ForceDayConfig("4294967295"), -1),
      Reads("low_bits_of_2147483648", ForceDayConfig("2147483648"), -2147483647 - 1),
      Reads("low_bits_of_3000000000", ForceDayConfig("3000000000"), -1294967296),
      Reads("low_bits_of_largest_unsigned", ForceDayConfig("18446744073709551615"), -1),
      Reads("low_bits_of_smallest_signed", ForceDayConfig("-9223372036854775808"), 0),
      Reads("float_out_of_range", ForceDayConfig("3e9"), -2147483647 - 1),
      Reads("float_below_range", ForceDayConfig("-3e9"), -2147483647 - 1),
      Reads("integer_beyond_64_bits_is_a_float", ForceDayConfig("18446744073709551616"),
            -2147483647 - 1),
      Reads("float_truncating_into_range", ForceDayConfig("-2147483648.9"), -2147483647 - 1),
      Reads("float_truncating_to_the_largest", ForceDayConfig("2147483647.9"), 2147483647),
      Reads("float_just_above_range", ForceDayConfig("2147483648.0"), -2147483647 - 1),
      Reads("float_truncating_to_zero", ForceDayConfig("-0.5"), 0),
      Fails("float_beyond_double", ForceDayConfig("1e400"),
            "[json.exception.out_of_range.406] number overflow parsing '1e400'", "out_of_range"),
      Fails("number_as_string", ForceDayConfig("\"5\""), kTypeError302Number + "string",
            "type_error"),
      Fails("number_as_null", ForceDayConfig("null"), kTypeError302Number + "null", "type_error"),
      Fails("number_as_array", ForceDayConfig("[5]"), kTypeError302Number + "array", "type_error"),
      Fails("number_as_object", ForceDayConfig("{}"), kTypeError302Number + "object", "type_error"),
      Reads("duplicate_key_later_wins",
            R"({"DayToForce": 3, )" + good.substr(1, good.size() - 2) + R"(, "DayToForce": 9})", 9),
      Fails("comment", "// days\n" + good,
            kParseError101 +
                "1, column 1: syntax error while parsing value - invalid literal; last read: '/'",
            "parse_error"),
      Reads("byte_order_mark", "\xEF\xBB\xBF" + good, 7),
      Fails("bad_byte_order_mark", "\xEF\xBB" + good,
            kParseError101 + "1, column 3: syntax error while parsing value - invalid BOM; must be "
                             "0xEF 0xBB 0xBF if given; "
                             "last read: '\xEF\xBB{'",
            "parse_error"),
      Reads("second_value_not_read", good + R"({"DayToForce": 9})", 7),
      Reads("trailing_garbage_not_read", good + "garbage \x01\xFF", 7),
      Fails(
          "missing_later_key",
          R"({"ForceDay": true, "DayToForce": 7, "FollowWeekCycle": false, "ResetWhenReachDay": false, "DayToReset": 365})",
          kTypeError302Number + "null", "type_error"),
      Fails(
          "required_even_when_off",
          R"({"ForceDay": false, "FollowWeekCycle": false, "ResetWhenReachDay": false, "DayToReset": 365, "DayToSetWhenReset": 1})",
          kTypeError302Number + "null", "type_error"),
      Fails("syntax_error_later", R"({"ForceDay": true, "DayToForce" 7})",
            kParseError101 + "1, column 33: syntax error while parsing object separator - "
                             "unexpected number literal; expected ':'",
            "parse_error"),
      Reads("unknown_members_ignored", R"({"Motd": [1, {"x": null}], )" + good.substr(1), 7),
      // The document's object is the first level: 63 more fit, one more does not.
      Reads("nested_as_deep_as_allowed", R"({"Motd": )" + Nested(63) + ", " + good.substr(1), 7),
      Fails("nested_too_deep", R"({"Motd": )" + Nested(64) + ", " + good.substr(1),
            "config.json nests arrays and objects deeper than 64 levels", "runtime_error"),
      Fails("only_openings", std::string(100000, '['),
            "config.json nests arrays and objects deeper than 64 levels", "runtime_error"),
  };
}

}  // namespace testing_support
