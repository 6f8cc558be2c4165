/*
 * Checks how FString is built from narrow text and how ParseIntoArray cuts one into pieces at
 * spaces. The tests run on the fixture's host, whose allocator counters show how many blocks a
 * split takes and that they are all given back. Expected pieces are compared as UTF-16 text
 * through standin::TextOf.
 */
#include "host/fstring.h"
#include "standin/text.h"
#include "tests/plugin_fixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

using testing_support::PluginTest;

class EngineString : public PluginTest {};

TEST_F(EngineString, NarrowTextCountsItsNulAndMapsHighBytesToQuestionMarks) {
  const FString id("day.set");
  // Seven characters and the terminator; the empty string below has no buffer, so its count is 0
  // and not 1.
  EXPECT_EQ(id.Num(), 8);
  EXPECT_EQ(standin::TextOf(id), u"day.set");
  const FString high("a\xC3\xA9z");
  // The mapping goes byte by byte: the two bytes C3 A9 give two question marks, not one character.
  EXPECT_EQ(standin::TextOf(high), u"a??z");
  const FString empty("");
  EXPECT_EQ(empty.Num(), 0);
  EXPECT_EQ(empty.GetData(), nullptr);
}

struct SplitCase {
  std::u16string text;
  std::vector<std::u16string> pieces;
};

void PrintTo(const SplitCase& c, std::ostream* out) {
  *out << '"' << standin::ToUtf8(c.text) << "\" -> " << c.pieces.size() << " pieces";
}

class Split : public PluginTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(Split, OnlySpacesSeparateAndEmptyRunsAreDropped) {
  // The counts are read outside the inner block, so the text and the pieces are destroyed before
  // the second reading; otherwise live_blocks would still include them.
  const auto counts_before = host_.Allocator().GetCounts();
  {
    const FString text = standin::MakeFString(GetParam().text);
    TArray<FString> pieces;
    ASSERT_EQ(text.ParseIntoArray(pieces), static_cast<std::int32_t>(GetParam().pieces.size()));
    std::vector<std::u16string> got;
    for (std::int32_t i = 0; i < pieces.Num(); ++i) {
      EXPECT_EQ(pieces[i].Num(), pieces[i].Len() + 1);
      got.emplace_back(standin::TextOf(pieces[i]));
    }
    EXPECT_EQ(got, GetParam().pieces);
  }
  const auto counts_after = host_.Allocator().GetCounts();
  EXPECT_EQ(counts_after.live_blocks, counts_before.live_blocks);
  // The text, one block per piece, and the array's own buffer once.
  const std::uint64_t text_block = GetParam().text.empty() ? 0 : 1;
  // The array's buffer shows up as a realloc, not a malloc, and just one is expected even for nine
  // pieces. For " a  bc " that makes three mallocs (the text and two pieces) and one realloc.
  const std::uint64_t array_block = GetParam().pieces.empty() ? 0 : 1;
  EXPECT_EQ(counts_after.mallocs - counts_before.mallocs, text_block + GetParam().pieces.size());
  EXPECT_EQ(counts_after.reallocs - counts_before.reallocs, array_block);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Split,
    ::testing::Values(SplitCase{u"", {}}, SplitCase{u"    ", {}}, SplitCase{u"a", {u"a"}},
                      SplitCase{u" a  bc ", {u"a", u"bc"}}, SplitCase{u"a\tb c", {u"a\tb", u"c"}},
                      SplitCase{u"x\r\n y", {u"x\r\n", u"y"}},
                      SplitCase{u"1 2 3 4 5 6 7 8 9",
                                {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"}}));

TEST_F(EngineString, SplittingAgainEmptiesTheArrayFirst) {
  const FString first = standin::MakeFString(u"a b c");
  const FString second = standin::MakeFString(u"d");
  TArray<FString> pieces;
  first.ParseIntoArray(pieces);
  // Had the new piece been appended to the three old ones, pieces[0] would still be "a".
  EXPECT_EQ(second.ParseIntoArray(pieces), 1);
  EXPECT_EQ(standin::TextOf(pieces[0]), u"d");
}

}  // namespace
