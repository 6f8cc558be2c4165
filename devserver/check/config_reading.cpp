/*
 * Predicts how the plugin reads config.json: which value each setting gets, how a number changes
 * on the way to 32 bits, and what would make the load fail. ReadConfigAsThePluginDoes goes from
 * opening to nesting depth, parse, kind of document and single settings, and returns at the first
 * of the early stages that fails. Problems with single settings do not stop it, so one reading can
 * report several. Loads then derives the verdict from the failure texts, where an empty text means
 * no failure. Text taken from keys and values goes through Printable before it is stored for the
 * report.
 */
#include "devserver/check/config_reading.h"

#include "devserver/text/log_text.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace devserver::check {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Only the pointer to the key is kept, so the key has to outlive the setting; the string literals
// in Settings do.
SettingReading Unread(const char* key, SettingReading::Type type, bool required) {
  SettingReading setting{};
  setting.key = key;
  setting.type = type;
  setting.required = required;
  return setting;
}

// The one table of known settings, built afresh on each call. Its order is the order of the report
// and also decides which setting NearestSetting tries first. Only FollowMonthDayNumber may be
// absent.
std::vector<SettingReading> Settings() {
  using Type = SettingReading::Type;
  return {Unread("ForceDay", Type::kSwitch, true),
          Unread("DayToForce", Type::kNumber, true),
          Unread("FollowWeekCycle", Type::kSwitch, true),
          Unread("ResetWhenReachDay", Type::kSwitch, true),
          Unread("DayToReset", Type::kNumber, true),
          Unread("DayToSetWhenReset", Type::kNumber, true),
          Unread("FollowMonthDayNumber", Type::kSwitch, false)};
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts keep bytes above 0x7F from reaching std::tolower as negative values, for
           // which it is undefined.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Why the plugin's stream would not open: the first folder on the way that is missing, a
// directory, a permission.
std::string OpenFailure(const fs::path& path, bool& would_block) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) {
    // Walks up until a folder exists, then names the first step below it. If only /srv exists on
    // the way to /srv/a/config.json, the missing part is a.
    fs::path existing = path.parent_path();
    while (!existing.empty() && !fs::exists(existing, error)) existing = existing.parent_path();
    const fs::path missing = path.lexically_relative(existing).begin()->string();
    return fmt::format("there is no {}: {} has no {}", path.string(),
                       existing.empty() ? "." : existing.string(), missing.string());
  }
  if (status.type() == fs::file_type::directory) return path.string() + " is a directory";
  // Has to precede the open below, which would wait on a FIFO without a writer. A failed status
  // call gives type none and is left to the open attempt.
  if (status.type() != fs::file_type::regular && status.type() != fs::file_type::none) {
    would_block = true;
    return path.string() +
           " is not a regular file (a FIFO, a socket or a device): the plugin's load waits on "
           "it, and may never return";
  }
  // A file can have a readable status and still refuse to open, for lack of permission for
  // instance, so only trying it settles the matter.
  std::ifstream probe(path);
  if (!probe.is_open())
    return fmt::format("{} cannot be opened: {}", path.string(), std::strerror(errno));
  return "";
}

// Lines count from 1, as in the library's messages; a number outside the text gives an empty
// string. The '\r' of a CRLF line end is dropped too.
std::string LineOf(const std::string& text, int line) {
  std::istringstream in(text);
  std::string current;
  for (int number = 1; std::getline(in, current); ++number) {
    if (number == line) {
      if (!current.empty() && current.back() == '\r') current.pop_back();
      return current;
    }
  }
  return "";
}

// Goes through the first value as the plugin's parse does, keeping nothing, only to tell
// whether it nests deeper than the plugin allows before anything else stops the parse.
class DepthProbe {
 public:
  // For the library's SAX parser, true means carry on; the scalar events cannot change the depth.
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(Json::number_integer_t) { return true; }
  bool number_unsigned(Json::number_unsigned_t) { return true; }
  bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
  bool string(Json::string_t&) { return true; }
  bool binary(Json::binary_t&) { return true; }
  bool key(Json::string_t&) { return true; }
  bool start_object(std::size_t) { return Open(); }
  bool start_array(std::size_t) { return Open(); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception&) {
    // Stops the parse without setting too_deep_, so a syntax error met before the limit is not
    // taken for deep nesting. The later parse into a document reports it with its position.
    return false;
  }
  bool TooDeep() const { return too_deep_; }

 private:
  bool Open() {
    // The outermost array or object counts as level 1, so exactly kMaxPluginDepth levels pass and
    // one more stops the parse. Nothing runs after that stop, so the flag stays set.
    too_deep_ = ++depth_ > kMaxPluginDepth;
    return !too_deep_;
  }
  bool Close() {
    --depth_;
    return true;
  }

  std::size_t depth_ = 0;
  bool too_deep_ = false;
};

void NoteParseFailure(ConfigReading& reading, const std::string& text,
                      const Json::exception& error) {
  reading.parse_failure = error.what();
  static const std::regex where(R"(at line (\d+), column (\d+))");
  std::smatch match;
  // Some messages, such as the one for a number overflow, carry no position. AddReasons tells the
  // cases apart by parse_line being above 0.
  if (std::regex_search(reading.parse_failure, match, where)) {
    reading.parse_line = std::stoi(match[1]);
    reading.parse_column = std::stoi(match[2]);
    reading.parse_line_text = LineOf(text, reading.parse_line);
  }
}

// The reading rule of a number setting: booleans 1 and 0, integers their low 32 bits as two's
// complement, other numbers truncated toward zero, the lowest value when that does not fit.
std::int32_t Narrowed(const Json& value, std::string& narrowing) {
  std::int32_t read = 0;
  switch (value.type()) {
    case Json::value_t::boolean:
      read = value.get<bool>() ? 1 : 0;
      narrowing = fmt::format("{} is read as {}", value.dump(), read);
      return read;
    case Json::value_t::number_integer:
      // The library stores negative integers under this kind: -5 stays -5, while -4294967295
      // becomes 1 and gets a note.
      read = static_cast<std::int32_t>(static_cast<std::uint32_t>(value.get<std::int64_t>()));
      if (read != value.get<std::int64_t>()) {
        narrowing = fmt::format("{} is read as {}, its low 32 bits", value.dump(), read);
      }
      return read;
    case Json::value_t::number_unsigned:
      read = static_cast<std::int32_t>(static_cast<std::uint32_t>(value.get<std::uint64_t>()));
      // The test for a negative result is needed on its own: 18446744073709551615 reads as -1, and
      // -1 cast back to 64 bits equals the original, so the comparison alone would miss the
      // change. An ordinary case is 3000000000, read as -1294967296.
      if (read < 0 || static_cast<std::uint64_t>(read) != value.get<std::uint64_t>()) {
        narrowing = fmt::format("{} is read as {}, its low 32 bits", value.dump(), read);
      }
      return read;
    // Reached with floating-point numbers only, since ReadSetting passes nothing but numbers and
    // booleans.
    default: {
      const double number = value.get<double>();
      const double truncated = std::trunc(number);
      // The range is tested after truncation, so 2147483647.9 still fits and reads as 2147483647,
      // while 3e9 gives INT32_MIN. Testing before the cast matters because converting an
      // out-of-range double to an integer is undefined.
      const bool fits = truncated >= -2147483648.0 && truncated <= 2147483647.0;
      read = fits ? static_cast<std::int32_t>(truncated) : INT32_MIN;
      if (!fits) {
        narrowing = fmt::format("{} is read as {}: out of the 32-bit range", value.dump(), read);
      } else if (truncated != number) {
        narrowing = fmt::format("{} is read as {}, truncated toward zero", value.dump(), read);
      }
      return read;
    }
  }
}

// "1 is a number"; null alone, which says its kind.
std::string Described(const SettingReading& setting) {
  if (setting.written == "null") return "null";
  return fmt::format("{} is {} {}", setting.written,
                     setting.kind_name == "array" || setting.kind_name == "object" ? "an" : "a",
                     setting.kind_name);
}

// Fills one entry from the parsed document. A present setting ends with either a problem or a
// value: on for a switch, number for a day number. SettingLine relies on that when it dereferences
// them.
void ReadSetting(SettingReading& setting, const Json& document) {
  const auto member = document.find(setting.key);
  if (member == document.end()) {
    if (setting.required) setting.problem = "missing";
    if (!setting.required) setting.on = false;
    for (const auto& [key, value] : document.items()) {
      if (key != setting.key && SameIgnoringCase(key, setting.key)) {
        // Appends rather than assigns, so a required ForceDay written as "forceday" keeps
        // "missing" in front and adds the hint after a semicolon.
        setting.problem += fmt::format(
            "{}the file has \"{}\", which differs only in letter case: keys are matched exactly",
            setting.problem.empty() ? "" : "; ", text::Printable(key, 60));
      }
    }
    return;
  }
  const Json& value = *member;
  setting.present = true;
  // Text from the file, for a terminal: escaped as JSON, and a long value cut.
  setting.written = text::Printable(value.dump(), 60);
  setting.kind_name = value.type_name();
  if (setting.type == SettingReading::Type::kSwitch) {
    if (value.is_boolean()) {
      setting.on = value.get<bool>();
    } else {
      setting.problem =
          fmt::format("{}, and a switch takes only true or false", Described(setting));
    }
    return;
  }
  // Looser than the switch rule above: true is taken as the number 1, but 1 is refused as a
  // switch.
  if (value.is_number() || value.is_boolean()) {
    setting.number = Narrowed(value, setting.narrowing);
  } else {
    setting.problem = fmt::format("{}, and a day number takes a JSON number", Described(setting));
  }
}

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Edits (a letter added, dropped or changed) from one key to the other, ignoring case.
std::size_t Distance(const std::string& a, const std::string& b) {
  // Keeps a single row of the edit table, with diagonal holding the value from the previous round
  // that row[j - 1] has just lost. Two swapped letters cost 2, as in "ForecDay" for ForceDay.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min(
          {row[j] + 1, row[j - 1] + 1, diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Returns the first setting in table order within two edits, or an empty string, which AddSettings
// takes as no suggestion. A difference in letter case alone costs nothing.
std::string NearestSetting(const std::string& key) {
  for (const SettingReading& setting : Settings()) {
    if (Distance(key, setting.key) <= 2) return setting.key;
  }
  return "";
}

// Compares exactly, so "forceday" counts as ignored and NearestSetting then offers ForceDay for
// it.
bool IsSetting(const std::string& key) {
  for (const SettingReading& setting : Settings()) {
    if (key == setting.key) return true;
  }
  return false;
}

}  // namespace

// The failure texts have to be tested first: after an early return settings is empty, and none_of
// over an empty list is true. Ignored keys and text after the value do not count against loading.
bool ConfigReading::Loads() const {
  if (!open_failure.empty() || !parse_failure.empty() || !not_an_object.empty()) return false;
  return std::none_of(settings.begin(), settings.end(),
                      [](const SettingReading& setting) { return !setting.problem.empty(); });
}

// The pointer refers into settings and is valid only while that vector is unchanged; null means no
// such key.
const SettingReading* ConfigReading::Setting(const char* key) const {
  for (const SettingReading& setting : settings) {
    if (std::strcmp(setting.key, key) == 0) return &setting;
  }
  return nullptr;
}

ConfigReading ReadConfigAsThePluginDoes(const std::string& path) {
  ConfigReading reading;
  reading.path = path;
  reading.open_failure = OpenFailure(path, reading.would_block);
  if (!reading.open_failure.empty()) return reading;
  std::ifstream file(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  DepthProbe probe;
  // The final false lets text follow the first value, as the stream parse below does. The result
  // is not needed here, since only the depth matters at this point.
  Json::sax_parse(text, &probe, Json::input_format_t::json, false);
  if (probe.TooDeep()) {
    reading.too_deep = true;
    reading.parse_failure =
        fmt::format("config.json nests arrays and objects deeper than {} levels", kMaxPluginDepth);
    return reading;
  }
  Json document;
  std::istringstream in(text);
  try {
    // As the plugin parses: one value, by stream extraction, what follows it unread.
    in >> document;
  } catch (const Json::exception& error) {
    NoteParseFailure(reading, text, error);
    return reading;
  }
  in >> std::ws;
  reading.text_after_value = in.peek() != std::char_traits<char>::eof();
  // A null document becomes an object at the plugin's first read, with nothing in it.
  if (document.is_null()) document = Json::object();
  if (!document.is_object()) {
    // Settings stays empty in this case, so the report gives the kind of the document instead of a
    // list of missing keys.
    reading.not_an_object = document.type_name();
    return reading;
  }
  reading.settings = Settings();
  // Each setting is read whether or not an earlier one had a problem, so a single check names them
  // all.
  for (SettingReading& setting : reading.settings) ReadSetting(setting, document);
  for (const auto& [key, value] : document.items()) {
    if (!IsSetting(key)) reading.ignored.push_back({text::Printable(key, 60), NearestSetting(key)});
  }
  return reading;
}

}  // namespace devserver::check
