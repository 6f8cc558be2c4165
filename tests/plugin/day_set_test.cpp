/*
 * Drives the day.set command of a loaded plugin from the console and RCON sides and checks what
 * reaches the game: the stored day number, the forced updates and the balance of the game
 * allocator. A parameterized suite hands raw texts straight to the registry, which tests parsing
 * apart from the host's own matching. The DaySet tests add that matching, repeated values, other
 * field layouts, a missing world or game state and an update that throws. Each test loads the
 * plugin before it sends a command, and counts live blocks after that load.
 */
#include "tests/plugin_fixture.h"

#include <optional>
#include <string>

namespace {

using testing_support::PluginTest;

// None of the table's stored values equals this, so a write that should not happen shows up as a
// changed day.
constexpr std::int32_t kUntouched = 1234;

enum class Via { kConsole, kRcon };

struct DaySetCase {
  // Becomes the tail of the test's name, so it must be unique and hold just letters, digits and
  // underscores.
  const char* name;
  std::u16string text;
  std::optional<std::int32_t> stored;  // nullopt: nothing written
};

// The whole text as the host hands it over; only the second space-separated piece counts.
const DaySetCase kDaySetCases[] = {
    {"plain", u"day.set 42", 42},
    {"no_argument", u"day.set", std::nullopt},
    {"empty_text", u"", std::nullopt},
    {"spaces_only", u"     ", std::nullopt},
    {"several_spaces_between", u"day.set     42", 42},
    {"spaces_around", u"   day.set 42   ", 42},
    {"second_piece_ends_at_space", u"day.set 4 2", 4},
    {"later_pieces_ignored", u"day.set 42 junk", 42},
    {"letters_give_zero", u"day.set abc", 0},
    {"digits_then_letters", u"day.set 12abc", 12},
    {"hex_is_not_read", u"day.set 0x10", 0},
    {"negative", u"day.set -3", -3},
    {"explicit_plus", u"day.set +7", 7},
    {"above_int32_clamps", u"day.set 3000000000", 2147483647},
    {"below_int32_clamps", u"day.set -3000000000", -2147483647 - 1},
    {"tab_is_not_a_separator", u"day.set\t42", std::nullopt},
    {"tab_after_space_is_skipped", u"day.set \t42", 42},
    {"crlf_after_number", u"day.set 42\r\n", 42},
    {"first_word_never_examined", u"hello 42", 42},
    // The C runtime reads the digits of other scripts too.
    {"arabic_indic_digits", u"day.set \u0664\u0662", 42},
    {"superscript_is_no_digit", u"day.set \u00B2", 0},
};

class DaySetArguments : public PluginTest,
                        public ::testing::WithParamInterface<std::tuple<Via, DaySetCase>> {};

TEST_P(DaySetArguments, StoresTheSecondPieceAndReleasesEveryBuffer) {
  const auto& [via, c] = GetParam();
  LoadPlugin();
  host_.Game().SetDayNumber(kUntouched);
  // Counted after the load, so blocks the plugin keeps from loading don't enter the comparison.
  const std::size_t blocks_before = LiveBlocks();
  // Loading asks for no world, so the count of one at the end belongs to the command alone.
  ASSERT_EQ(host_.WorldQueries(), 0u);

  // Delivered under the id whatever the first word, as a host whose matching differs would.
  const bool delivered =
      via == Via::kConsole ? host_.Registry().InvokeConsole(u"day.set", c.text)
                           : host_.Registry().InvokeRcon(u"day.set", c.text, host_.Game().World());
  ASSERT_TRUE(delivered);

  EXPECT_EQ(Day(), c.stored.value_or(kUntouched));
  const auto& updates = host_.Game().ForcedUpdates();
  // Stops the test when the count is wrong, since updates[0] below would read past the end of an
  // empty list.
  ASSERT_EQ(updates.size(), c.stored ? 1u : 0u);
  if (c.stored) {
    EXPECT_EQ(updates[0].day_number, *c.stored);
    EXPECT_FALSE(updates[0].arguments[0] || updates[0].arguments[1] || updates[0].arguments[2]);
  }
  EXPECT_EQ(LiveBlocks(), blocks_before);
  EXPECT_EQ(host_.Allocator().GetCounts().refused_frees, 0u);
  // The world is taken first on every call, also when nothing is written.
  EXPECT_EQ(host_.WorldQueries(), 1u);
}

INSTANTIATE_TEST_SUITE_P(AllCases, DaySetArguments,
                         ::testing::Combine(::testing::Values(Via::kConsole, Via::kRcon),
                                            ::testing::ValuesIn(kDaySetCases)),
                         [](const auto& param_info) {
                           // The route goes in front: "plain" runs as console_plain and as
                           // rcon_plain.
                           return std::string(std::get<0>(param_info.param) == Via::kConsole
                                                  ? "console_"
                                                  : "rcon_") +
                                  std::get<1>(param_info.param).name;
                         });

class DaySet : public PluginTest {};

TEST_F(DaySet, ReachesTheHandlersThroughTheHostsMatching) {
  LoadPlugin();
  // The host matches without regard to case, while the longer word day.sett below finds no command
  // and leaves 43 in place.
  EXPECT_TRUE(host_.RunConsole(u"DAY.SET 42"));
  EXPECT_EQ(Day(), 42);
  EXPECT_TRUE(host_.RunRcon(u"day.set 43"));
  EXPECT_EQ(Day(), 43);
  EXPECT_FALSE(host_.RunConsole(u"day.sett 44"));
  EXPECT_EQ(Day(), 43);
}

TEST_F(DaySet, RepeatingTheSameValueWritesAndUpdatesAgain) {
  LoadPlugin();
  host_.RunConsole(u"day.set 42");
  host_.RunConsole(u"day.set 42");
  EXPECT_EQ(Day(), 42);
  // Storing 42 over 42 is not skipped: each command forces its own update.
  EXPECT_EQ(ForcedUpdates(), 2u);
}

TEST_F(DaySet, RconTakesTheCurrentWorldNotTheOnePassed) {
  LoadPlugin();
  // A null world is passed in, and the write still lands because the handler asks the host for the
  // world itself.
  ASSERT_TRUE(host_.Registry().InvokeRcon(u"day.set", u"day.set 42", nullptr));
  EXPECT_EQ(Day(), 42);
}

TEST_F(DaySet, FindsTheFieldsWhereverTheGameKeepsThem) {
  // The plugin is loaded anew under each layout, so field positions fixed in the plugin would miss
  // in at least one round. The restarted host counts updates from zero, hence one in both rounds.
  for (const standin::GameLayout layout :
       {standin::GameLayout{16, 0, 8, 4}, standin::GameLayout{4096, 4000, 65536, 65532}}) {
    RestartHost(layout, {sink_});
    LoadPlugin();
    host_.RunConsole(u"day.set 77");
    EXPECT_EQ(Day(), 77);
    EXPECT_EQ(ForcedUpdates(), 1u);
  }
}

TEST_F(DaySet, WithoutWorldOrGameStateWritesNothingAndLeaksNothing) {
  for (const bool whole_world : {true, false}) {
    RestartHost({}, {sink_});
    LoadPlugin();
    host_.Game().SetDayNumber(kUntouched);
    const std::size_t blocks_before = LiveBlocks();
    if (whole_world) {
      host_.Game().RemoveWorld();
    } else {
      host_.Game().RemoveGameState();
    }
    // The command counts as handled even when there is nothing to write to.
    EXPECT_TRUE(host_.RunConsole(u"day.set 42"));
    EXPECT_TRUE(host_.RunRcon(u"day.set 42"));
    EXPECT_EQ(Day(), kUntouched);
    EXPECT_EQ(ForcedUpdates(), 0u);
    EXPECT_EQ(LiveBlocks(), blocks_before);
  }
}

}  // namespace

namespace {

TEST_F(DaySet, ARaisingUpdateStillReleasesEveryPiece) {
  LoadPlugin();
  const std::size_t blocks_before = LiveBlocks();
  host_.Game().FailForcedUpdates("replication failed");
  // The text has five space-separated pieces, so cleanup is tested on more than the number alone.
  // The failure set above stays in force for the RCON call as well.
  EXPECT_THROW(host_.RunConsole(u"day.set 42 and more pieces"), std::runtime_error);
  EXPECT_THROW(host_.RunRcon(u"day.set 43 and more pieces"), std::runtime_error);
  EXPECT_EQ(LiveBlocks(), blocks_before);
  EXPECT_EQ(host_.Allocator().GetCounts().refused_frees, 0u);
}

}  // namespace
