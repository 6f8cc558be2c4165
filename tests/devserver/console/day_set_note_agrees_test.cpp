// The console's note on a day.set and the plugin read the same texts alike: the note's reading
// (ReadAsThePluginDoes) against what the loaded plugin writes for the same text, on the console
// and over RCON.
#include "devserver/console/day_set_note.h"
#include "standin/text.h"
#include "tests/plugin_fixture.h"

#include <optional>
#include <string>

namespace {

using testing_support::PluginTest;

struct AgreeCase {
  const char* name;
  std::u16string text;
};

void PrintTo(const AgreeCase& c, std::ostream* out) { *out << c.name; }

class DaySetNoteAgrees : public PluginTest, public ::testing::WithParamInterface<AgreeCase> {
 protected:
  // What the plugin wrote for `text` on a channel: none when the host delivered it and the
  // plugin wrote nothing. The host must deliver it: every text here begins with day.set.
  template <typename Run>
  std::optional<std::int32_t> PluginWrites(Run run) {
    host_.Game().SetDayNumber(-99);
    host_.Game().ClearForcedUpdates();
    EXPECT_TRUE(run()) << "the host did not hand the text to the plugin";
    if (ForcedUpdates() == 0) return std::nullopt;
    return Day();
  }
};

TEST_P(DaySetNoteAgrees, WithThePluginOnBothChannels) {
  LoadPlugin();
  const std::u16string& text = GetParam().text;
  const std::optional<std::int32_t> note = devserver::console::ReadAsThePluginDoes(text).day;
  EXPECT_EQ(note, PluginWrites([&] { return host_.RunConsole(text); }));
  EXPECT_EQ(note, PluginWrites([&] { return host_.RunRcon(text); }));
  EXPECT_EQ(LiveBlocks(), 0u) << "the note gave back what it took of the game's allocator";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DaySetNoteAgrees,
    ::testing::Values(
        AgreeCase{"Plain", u"day.set 42"}, AgreeCase{"NoArgument", u"day.set"},
        AgreeCase{"TrailingSpace", u"day.set "}, AgreeCase{"SpacesOnlyAfter", u"day.set     "},
        AgreeCase{"SpacesAround", u"   day.set   42   "},
        AgreeCase{"ManySpaces", u"day.set      42"}, AgreeCase{"Tab", u"day.set\t42"},
        AgreeCase{"SpaceThenTab", u"day.set \t42"}, AgreeCase{"CrLf", u"day.set 42\r\n"},
        AgreeCase{"TabBeforeTheCommand", u"\tday.set 7"}, AgreeCase{"Plus", u"day.set +7"},
        AgreeCase{"Minus", u"day.set -3"}, AgreeCase{"TwoSigns", u"day.set +-5"},
        AgreeCase{"BeyondThirtyTwoBits", u"day.set 3000000000"},
        AgreeCase{"BelowThirtyTwoBits", u"day.set -3000000000"}, AgreeCase{"Word", u"day.set abc"},
        AgreeCase{"DigitsThenWord", u"day.set 12abc"}, AgreeCase{"Hexadecimal", u"day.set 0x10"},
        AgreeCase{"Fraction", u"day.set 1.5"}, AgreeCase{"TwoNumbers", u"day.set 4 2"},
        AgreeCase{"NoBreakSpaceBeforeTheNumber", u"day.set \u00a042"},
        AgreeCase{"FullWidthDigits", u"day.set \uff14\uff12"},
        AgreeCase{"OtherLetterCase", u"DAY.SET 9"},
        AgreeCase{"NulInTheNumber", std::u16string(u"day.set 4\0"
                                                   u"2",
                                                   11)}),
    [](const auto& test) { return test.param.name; });

}  // namespace
