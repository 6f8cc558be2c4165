#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devserver::check {

// config.json as a reader of its text sees it: where each member stands, what kind of value it
// holds, how it is written, and the slips of its keys. No verdict: whether and how the plugin
// reads the file comes from the plugin (plugin_reading.h); this names keys, kinds and places
// in its account.
struct ConfigAnnotation {
  struct Member {
    std::string key;              // decoded, as the JSON library compares it
    std::string written;          // the value's text in the file, as it stands
    std::string kind;             // as the JSON library names it ("boolean", "number", ...)
    std::size_t value_begin = 0;  // byte offsets of the value in `text`
    std::size_t value_end = 0;
    int line = 0;  // of the value, from 1; the column counts bytes, as the library's do
    int column = 0;
  };
  // A key that is no setting but looks like one.
  struct Slip {
    std::string key;
    std::string setting;  // the one it resembles
    bool letter_case;     // differs only in letter case; otherwise a letter or two
  };

  std::string path;
  std::string open_failure;          // why the file cannot be opened, as the system tells; or empty
  bool would_block = false;          // not a regular file: reading it waits on what is behind it
  bool too_large = false;            // longer than kMaxCheckedConfig: not kept, nor looked at
  bool read = false;                 // `text` holds the whole file, read at one open
  std::string text;                  // the file's bytes
  bool parsed = false;               // the JSON library reads a first value from it
  std::string document_kind;         // of that value
  bool text_after_value = false;     // more than white space after it, which nobody reads
  std::vector<Member> members;       // of a top-level object, in file order, repeats included
  std::vector<std::string> ignored;  // keys that are no setting, each once
  std::vector<Slip> slips;

  // The member the library keeps for `key`: its last occurrence.
  const Member* Find(std::string_view key) const;
  // "line L, column C" of a byte offset.
  std::pair<int, int> LineAndColumn(std::size_t offset) const;
  // The line `line` of the text, without its line end.
  std::string Line(int line) const;
};

// The most of config.json that --check reads. A configuration is a few hundred bytes; the
// check keeps the file's bytes, a scratch copy of them for the plugin and the plugin's own
// document of them, so that its memory and disk stay within a small multiple of this.
inline constexpr std::size_t kMaxCheckedConfig = 1024 * 1024;

// Reads `path` once, without blocking: a FIFO or a device is named and left unread, and a file
// longer than kMaxCheckedConfig is left, `too_large`.
ConfigAnnotation AnnotateConfig(const std::string& path);

// The text with the values of `edits` (key, new text) replaced where the kept member of each
// stands; a key not in the file is left out.
std::string EditedText(const ConfigAnnotation& annotation,
                       const std::vector<std::pair<std::string, std::string>>& edits);

}  // namespace devserver::check
