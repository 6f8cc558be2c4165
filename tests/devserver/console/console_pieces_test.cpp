// The console's pieces on their own: input cut into lines, and the queue between the log and
// an output that may stop.
#include "devserver/console/line_splitter.h"
#include "devserver/console/output_queue.h"
#include "devserver/console/progress_line.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace devserver {
namespace {

using namespace std::chrono_literals;

struct SplitCase {
  const char* name;
  std::vector<std::string> reads;  // as the console's reads return them
  std::vector<std::string> lines;  // handed on, refused ones marked by a leading "refused:"
};

class SplitLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLines, AsTheyCome) {
  console::LineSplitter splitter;
  std::vector<std::string> lines;
  const auto take = [&](const std::vector<console::Line>& got) {
    for (const console::Line& line : got)
      lines.push_back((line.TooLong() ? "refused:" : "") + line.text);
  };
  for (const std::string& read : GetParam().reads) take(splitter.Feed(read));
  take(splitter.Finish());
  EXPECT_EQ(lines, GetParam().lines);
}

const std::string kBound(console::kMaxConsoleLine, 'a');

INSTANTIATE_TEST_SUITE_P(
    Input, SplitLines,
    ::testing::Values(
        SplitCase{"LinesAcrossReads", {"sta", "tus\nday.s", "et 4\r\n"}, {"status", "day.set 4"}},
        SplitCase{"LastLineWithoutBreak", {"status\nquit"}, {"status", "quit"}},
        SplitCase{"LineOfTheBound", {kBound + "\n"}, {kBound}},
        SplitCase{"CarriageReturnPastTheBound", {kBound + "\r", "\nnext\n"}, {kBound, "next"}},
        SplitCase{"OneBytePastTheBound", {kBound + "b\nnext\n"}, {"refused:" + kBound, "next"}},
        SplitCase{"RefusedAtOnceAndTheRestSkipped",
                  {kBound + "bbbb", std::string(100000, 'c'), "c\nnext\n"},
                  {"refused:" + kBound, "next"}},
        SplitCase{"EndInsideARefusedLine", {kBound + kBound}, {"refused:" + kBound}}),
    [](const auto& test) { return test.param.name; });

TEST(EditedLine, IsRefusedPastTheBound) {
  EXPECT_FALSE(console::EditedLine(kBound).TooLong());
  const console::Line refused = console::EditedLine(kBound + "b");
  EXPECT_EQ(refused.longer_than, console::kMaxConsoleLine);
}

// What a terminal in its line mode hands over is refused at the most its line buffer holds,
// which may have lost its end.
TEST(SplitLines, ATerminalsFullLineIsRefused) {
  console::LineSplitter splitter(console::kMaxTerminalLine);
  const std::string full(console::kMaxTerminalLine + 1, 'a');
  const std::vector<console::Line> lines = splitter.Feed(full + "\nstatus\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].longer_than, console::kMaxTerminalLine);
  EXPECT_FALSE(lines[1].TooLong());
  EXPECT_EQ(console::LineSplitter(console::kMaxTerminalLine)
                .Feed(std::string(console::kMaxTerminalLine, 'a') + "\n")
                .at(0)
                .TooLong(),
            false);
}

// A queue of 100 bytes whose output takes nothing until told to.
class StoppedOutput : public ::testing::Test {
 protected:
  console::OutputQueue queue_{
      {100, 10ms}, [](std::uint64_t dropped) { return std::to_string(dropped) + " dropped\n"; }};

  std::vector<std::string> TakeAll() {
    std::vector<std::string> all;
    for (;;) {
      std::vector<std::string> lines = queue_.Take(1000, false);
      queue_.Written();
      if (lines.empty()) return all;
      all.insert(all.end(), lines.begin(), lines.end());
    }
  }
};

TEST_F(StoppedOutput, DropsWhatFindsNoRoomAndCountsItOnceTheOutputMoves) {
  const std::string line(30, 'x');
  for (int i = 0; i < 10; ++i) queue_.Push(line);
  // Three lines fit; the fourth waited in vain, and went with the six after it.
  const std::vector<std::string> out = TakeAll();
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[3], "7 dropped\n");
  queue_.Push("after\n");
  EXPECT_EQ(TakeAll(), std::vector<std::string>{"after\n"});
}

TEST_F(StoppedOutput, KeepsWholeTextWhateverItHolds) {
  const std::string line(90, 'x');
  queue_.Push(line);
  queue_.PushWhole("summary\n");
  EXPECT_EQ(TakeAll(), (std::vector<std::string>{line, "summary\n"}));
}

TEST_F(StoppedOutput, DrainGivesUpOnAnOutputThatDoesNotMove) {
  queue_.Push("line\n");
  EXPECT_FALSE(queue_.Drain(20ms));
  std::thread consumer([this] { TakeAll(); });
  consumer.join();
  EXPECT_TRUE(queue_.Drain(20ms));
}

// Before, the line was drawn whole, and on a terminal narrower than it each redraw wrapped and
// left a line behind.
TEST(FitToColumns, CutsBeforeTheLastColumnByCharactersAndMarksTheCut) {
  struct Case {
    std::string text;
    std::size_t columns;
    std::string fitted;
  };
  const Case cases[] = {
      {"simulating 2027-01-05  12 %", 80, "simulating 2027-01-05  12 %"},
      {"simulating 2027-01-05  12 %", 0, "simulating 2027-01-05  12 %"},  // width unknown
      {"simulating 2027-01-05  12 %", 28, "simulating 2027-01-05  12 %"},
      {"simulating 2027-01-05  12 %", 27, "simulating 2027-01-05  ..."},
      {"simulating 2027-01-05  12 %", 20, "simulating 2027-..."},
      {"simulating", 4, "sim"},
      {"simulating", 1, ""},
      {"d\xC3\xA9j\xC3\xA0 vu, d\xC3\xA9j\xC3\xA0", 9, "d\xC3\xA9j\xC3\xA0 ..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console::FitToColumns(c.text, c.columns), c.fitted) << c.text << " " << c.columns;
  }
}

}  // namespace
}  // namespace devserver
