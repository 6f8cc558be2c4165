#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devserver::check {

// config.json read by the rules the plugin follows, to say what it reads and, where it would
// refuse the file, why. The plugin's own verdict comes from loading it; this is the account
// the server can add: which key, which kind, where in the text.
struct SettingReading {
  enum class Type { kSwitch, kNumber };

  const char* key;
  Type type;
  bool required;
  bool present = false;
  std::string written;     // the value as the JSON library prints it back; empty when absent
  std::string kind_name;   // the JSON kind, as the library names it
  std::optional<bool> on;  // a switch, as read
  std::optional<std::int32_t> number;  // a number setting, as read
  std::string narrowing;               // how the reading changed the number; empty when it did not
  std::string problem;                 // why the plugin refuses it; empty when it does not
};

// How deep the plugin lets arrays and objects nest in config.json before it refuses the file.
inline constexpr std::size_t kMaxPluginDepth = 64;

struct ConfigReading {
  std::string path;
  std::string open_failure;   // why the plugin cannot open the file; empty when it can
  bool would_block = false;   // not a file: opening it waits on whatever is behind it
  std::string parse_failure;  // the JSON library's message; empty when the file parses
  bool too_deep = false;      // nested deeper than the plugin reads (parse_failure says so)
  int parse_line = 0;         // of the syntax error, from 1; 0 when none is known
  int parse_column = 0;
  std::string parse_line_text;    // that line of the file
  std::string not_an_object;      // the document's kind when it is neither an object nor null
  bool text_after_value = false;  // text after the first value, which the plugin never reads
  std::vector<SettingReading> settings;  // the six in the plugin's order, then the optional one
  struct Ignored {
    std::string key;
    std::string resembles;  // the setting it is a letter or two away from, ignoring case; or empty
  };
  std::vector<Ignored> ignored;  // members that are no setting

  // What the plugin would make of it: no failure anywhere.
  bool Loads() const;
  const SettingReading* Setting(const char* key) const;
};

// Reads `path` without blocking: a FIFO or a device is named and left unread.
ConfigReading ReadConfigAsThePluginDoes(const std::string& path);

}  // namespace devserver::check
