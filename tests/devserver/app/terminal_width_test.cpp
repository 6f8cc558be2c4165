// On a terminal what the program prints fits 80 columns, broken at spaces with a hanging
// indent and never inside a word, a number or a time; in a pipe nothing is wrapped.
#include "testing/pseudo_terminal.h"
#include "tests/devserver/devserver_fixture.h"

#include <regex>
#include <sstream>

namespace devserver_test {
namespace {

constexpr const char* kAllPolicies =
    R"({"ForceDay": true, "DayToForce": 3, "FollowWeekCycle": true, "ResetWhenReachDay": true,
"DayToReset": 10, "DayToSetWhenReset": 1, "FollowMonthDayNumber": true})";

struct WidthCase {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const WidthCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The words of `text`, a space between: what wrapping may not change. A command's
// continuation ("\\" at a line's end) is the wrapping's own.
std::string Words(const std::string& text) {
  std::istringstream in(text);
  std::string words;
  for (std::string word; in >> word;) {
    if (word != "\\") words += (words.empty() ? "" : " ") + word;
  }
  return words;
}

// What `server` shows on `terminal` until it ends, its line ends as it wrote them.
std::string ShownUntilTheEnd(ServerProcess& server, PseudoTerminal& terminal) {
  std::optional<int> status;
  for (int reads = 0; reads < 1500 && !status; ++reads) {
    terminal.Read(20ms);
    status = server.WaitForExit(0ms);
  }
  for (int reads = 0; reads < 10; ++reads) terminal.Read(20ms);
  EXPECT_TRUE(status.has_value());
  std::string shown = terminal.Shown();
  std::erase(shown, '\r');
  return shown;
}

class TerminalWidth : public DevServerTest, public ::testing::WithParamInterface<WidthCase> {
 protected:
  void SetUp() override {
    DevServerTest::SetUp();
    WriteConfig(kAllPolicies);
  }

  // What the program shows on a terminal, its line ends as it wrote them.
  std::string OnATerminal() {
    PseudoTerminal terminal;
    EXPECT_FALSE(terminal.Name().empty());
    auto server = Start(GetParam().args, {{"TZ", "Europe/Paris"}}, {{}, "", terminal.Name(), ""});
    return ShownUntilTheEnd(*server, terminal);
  }

  std::string InAPipe() {
    auto server = Start(GetParam().args, {{"TZ", "Europe/Paris"}});
    EXPECT_TRUE(server->WaitForExit(30s).has_value());
    return server->Output();
  }
};

TEST_P(TerminalWidth, FitsEightyColumnsAndKeepsDatesWithTheirTimes) {
  const std::string shown = OnATerminal();
  const std::vector<std::string> lines = LinesOf(shown);
  ASSERT_GT(lines.size(), 3u) << shown;
  const std::regex date_at_end(R"(\d{4}-\d\d-\d\d$)");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 80u) << lines[i];
    EXPECT_FALSE(std::regex_search(lines[i], date_at_end)) << lines[i];
    // A line that goes on is indented under its text.
    if (i > 0 && lines[i].starts_with(" ") && !lines[i - 1].empty()) {
      EXPECT_NE(lines[i].find_first_not_of(' '), std::string::npos) << lines[i];
    }
  }
}

TEST_P(TerminalWidth, InAPipeNothingIsWrapped) {
  const std::string piped = InAPipe();
  bool wider = false;
  for (const std::string& line : LinesOf(piped)) wider = wider || line.size() > 80;
  EXPECT_TRUE(wider) << piped;
}

INSTANTIATE_TEST_SUITE_P(Output, TerminalWidth,
                         ::testing::Values(WidthCase{"Help", {"--help"}},
                                           WidthCase{"Check",
                                                     {"--clock", "2027-01-10T12:00", "--check"}},
                                           WidthCase{"Log",
                                                     {"--clock", "2027-01-10T23:59:30", "--speed",
                                                      "20", "--run-for", "1", "--no-console"}}),
                         [](const auto& test) { return std::string(test.param.name); });

// The same words, only broken into lines.
TEST_F(DevServerTest, ATerminalShowsWhatAPipeGetsOnlyWrapped) {
  WriteConfig(kAllPolicies);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"},
        std::vector<std::string>{"--clock", "2027-01-10T12:00", "--check"}}) {
    auto piped = Start(args, {{"TZ", "Europe/Paris"}});
    ASSERT_TRUE(piped->WaitForExit(30s).has_value());
    PseudoTerminal terminal;
    auto shown = Start(args, {{"TZ", "Europe/Paris"}}, {{}, "", terminal.Name(), ""});
    EXPECT_EQ(Words(ShownUntilTheEnd(*shown, terminal)), Words(piped->Output())) << args[0];
  }
}

}  // namespace
}  // namespace devserver_test
