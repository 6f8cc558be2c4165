// The line being typed at the console's prompt on Windows, apart from any console: the usual
// editing keys, the history, and the row it is shown on, at any width.
#include "devserver/console/typed_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace devserver_test {
namespace {

using devserver::console::TypedKey;
using devserver::console::TypedLine;

// Keys as text: letters type themselves, and <...> names the others.
std::vector<TypedKey> Keys(const std::u32string& script) {
  // Every name ends at its own ">", so none is the beginning of another and their order here does
  // not matter.
  static const std::vector<std::pair<std::u32string, TypedKey::Kind>> kNamed = {
      {U"<enter>", TypedKey::kEnter},      {U"<bs>", TypedKey::kBackspace},
      {U"<del>", TypedKey::kDelete},       {U"<left>", TypedKey::kLeft},
      {U"<right>", TypedKey::kRight},      {U"<home>", TypedKey::kHome},
      {U"<end>", TypedKey::kEnd},          {U"<up>", TypedKey::kUp},
      {U"<down>", TypedKey::kDown},        {U"<esc>", TypedKey::kEscape},
      {U"<ctrl-k>", TypedKey::kKillToEnd}, {U"<ctrl-u>", TypedKey::kKillToHome},
      {U"<eof>", TypedKey::kEndOfInput}};
  std::vector<TypedKey> keys;
  // No step in the loop's head: each pass moves `i` itself, by the length of a name or by one
  // character.
  for (std::size_t i = 0; i < script.size();) {
    bool named = false;
    for (const auto& [name, kind] : kNamed) {
      // compare stops at the end of the script, so a name cut short there, such as "<ent", reads
      // nothing past it and simply does not match.
      if (script.compare(i, name.size(), name) == 0) {
        keys.push_back({kind});
        i += name.size();
        named = true;
        break;
      }
    }
    // A "<" that begins no name is typed as itself. The script is UTF-32, so one element is one
    // whole character and makes one key, in any writing.
    if (!named) keys.push_back({TypedKey::kText, script[i++]});
  }
  return keys;
}

// What a script led to: the lines entered, in order, whether the end of input was ever reported,
// and the row as it stands after the last key.
struct Typed {
  std::vector<std::string> lines;
  bool ended = false;
  TypedLine::Row row;
};

// Each call begins with a new line and an empty history, so a script must enter the lines it means
// to recall. The prompt "> " takes two columns: a cursor of 2 is the start of the text.
Typed Type(const std::u32string& script, std::size_t columns = 80) {
  TypedLine line("> ");
  Typed typed;
  for (const TypedKey& key : Keys(script)) {
    const TypedLine::Outcome outcome = line.Press(key);
    if (outcome.line) typed.lines.push_back(*outcome.line);
    // Once set it stays set, as the keys after an end of input are still pressed.
    typed.ended = typed.ended || outcome.ended;
  }
  typed.row = line.Shown(columns);
  return typed;
}

// "mended in the middle", traced: three lefts from the end of "dy.st 4" stand before the "t", and
// "e" makes "dy.set 4"; home, right and "a" make "day.set 4"; end and "2" make "day.set 42".
TEST(TypedLine, EditsTheLineWithTheUsualKeys) {
  const struct {
    const char* name;
    std::u32string keys;
    std::vector<std::string> lines;
    std::string row;
    // Counted in characters with the prompt, not in bytes: for the two letters of other scripts it
    // is 2 + 10 - 1 = 11, though 12 bytes of the row's UTF-8 lie before it.
    std::size_t cursor;
  } cases[] = {
      {"typed", U"day.set 42<enter>", {"day.set 42"}, "> ", 2},
      {"mended in the middle",
       U"dy.st 4<left><left><left>e<home><right>a<end>2<enter>",
       {"day.set 42"},
       "> ",
       2},
      {"backspace and delete", U"day.sett<bs> 423<left><del><enter>", {"day.set 42"}, "> ", 2},
      {"nothing past the ends", U"<bs><left><del>x<right><right><home><bs>", {}, "> x", 2},
      {"escape clears", U"status<esc>help<enter>", {"help"}, "> ", 2},
      {"kill to the end and to the start",
       U"day.set 42<left><left><ctrl-k>7<home><right><ctrl-u>",
       {},
       "> ay.set 7",
       2},
      {"the line so far shown", U"day.set", {}, "> day.set", 9},
      {"other scripts, one column each",
       U"day.set \u00e9\u6708<left>",
       {},
       "> day.set \u00e9\u6708",
       11},
      {"control characters are not typed", U"a\u0007\u001bb", {}, "> ab", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Typed typed = Type(c.keys);
    EXPECT_EQ(typed.lines, c.lines);
    EXPECT_EQ(typed.row.text, c.row);
    EXPECT_EQ(typed.row.cursor, c.cursor);
    EXPECT_FALSE(typed.ended);
  }
}

// Enter hands over every line, repeated or blank ones too. In the draft case, down must bring back
// "dra" with the cursor at its end, or the "ft" typed next would not make "draft".
TEST(TypedLine, RecallsTheHistoryAndKeepsTheLineBeingTyped) {
  const struct {
    const char* name;
    std::u32string keys;
    std::vector<std::string> lines;
    std::string row;
  } cases[] = {
      {"up runs the last again", U"status<enter><up><enter>", {"status", "status"}, "> "},
      {"back two",
       U"day.set 1<enter>status<enter><up><up><enter>",
       {"day.set 1", "status", "day.set 1"},
       "> "},
      {"no further than the first", U"a<enter>b<enter><up><up><up><up>", {"a", "b"}, "> a"},
      {"down past the last gives the draft back", U"a<enter>dra<up><down>ft", {"a"}, "> draft"},
      {"a recalled line edited",
       U"day.set 1<enter><up><bs>2<enter>",
       {"day.set 1", "day.set 2"},
       "> "},
      {"repeats and blanks kept once",
       U"a<enter>a<enter> <enter>b<enter><up><up><up>",
       {"a", "a", " ", "b"},
       "> a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Typed typed = Type(c.keys);
    EXPECT_EQ(typed.lines, c.lines);
    EXPECT_EQ(typed.row.text, c.row);
  }
}

TEST(TypedLine, EndOfInputOnlyOnAnEmptyLine) {
  EXPECT_TRUE(Type(U"<eof>").ended);
  // What counts is that the line is empty now, not that nothing was ever typed.
  EXPECT_TRUE(Type(U"status<esc><eof>").ended);
  // In a line already begun the key does nothing: "stat" stays, and "us" completes it.
  const Typed typed = Type(U"stat<eof>us<enter>");
  EXPECT_FALSE(typed.ended);
  EXPECT_EQ(typed.lines, std::vector<std::string>{"status"});
}

// At 20 columns, 19 may be used, 2 of them by the prompt, which leaves 17. With the cursor at the
// end, one of these is the cursor's own, so the last 16 characters show and it stands at 18; at
// the start, the first 17 characters show.
TEST(TypedLine, ALongLineScrollsSoThatTheCursorStaysInViewAndTheLastColumnFree) {
  const std::u32string long_line = U"day.set 1234567890123456789";
  const struct {
    const char* name;
    std::u32string keys;
    std::size_t columns;
    std::string row;
    std::size_t cursor;
  } cases[] = {
      {"fits", long_line, 40, "> day.set 1234567890123456789", 29},
      {"cursor at the end", long_line, 20, "> 4567890123456789", 18},
      {"cursor at the start", long_line + U"<home>", 20, "> day.set 123456789", 2},
      {"a width narrower than the prompt", U"abc", 2, "> ", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Typed typed = Type(c.keys, c.columns);
    EXPECT_EQ(typed.row.text, c.row);
    EXPECT_EQ(typed.row.cursor, c.cursor);
    // The floor of 3 is for the width of 2: the prompt is not cut, so the cursor stands at 2, just
    // past that width.
    EXPECT_LT(typed.row.cursor, std::max<std::size_t>(c.columns, 3));
  }
}

}  // namespace
}  // namespace devserver_test
