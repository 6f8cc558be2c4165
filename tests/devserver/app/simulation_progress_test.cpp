// A long simulation's progress line: on a terminal, drawn in place and kept clear of the log's
// lines on the same terminal; on a pipe, nothing of it.
#include "testing/config_file.h"
#include "testing/pseudo_terminal.h"
#include "tests/devserver/devserver_fixture.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <thread>

namespace devserver_test {
namespace {

// A draw of the line: written over from the start, the rest cleared, the cursor back at the
// start.
const std::regex kDraw(R"(\rsimulating \d{4}-\d\d-\d\d +\d{1,2} %\x1b\[K\r)");
constexpr std::string_view kErase = "\r\x1b[K";

std::string WithoutErases(std::string text) {
  for (std::size_t at; (at = text.find(kErase)) != std::string::npos;)
    text.erase(at, kErase.size());
  return text;
}

// `status` at every simulated midnight, so that lines go to the terminal all through the run.
std::string DailyStatus(int days) {
  std::string script;
  const std::chrono::sys_days first = std::chrono::year{2026} / 12 / 21;
  for (int i = 0; i < days; ++i) {
    const std::chrono::year_month_day date{first + std::chrono::days{i}};
    char line[64];
    std::snprintf(line, sizeof line, "%04d-%02u-%02uT00:00 status\n", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    script += line;
  }
  return script;
}

// What the terminal shows of the log and the answers to `status` (the warnings of the fixed
// day against the weekday, named once for each weekday, going on under their text past 80
// columns).
const std::regex kLine(
    R"(^(\d\d:\d\d:\d\d warning: forceday wrote 100 and forceweekday wrote \d in the same tick;)"
    R"(| {9}\d stands|day number: \d+|local time: \d{4}-\d\d-\d\d 00:00:00 \w+ \(virtual time\)|)"
    R"(plugin: loaded from \S+|(console|rcon) commands: day\.set|policies: forceday writes at )"
    R"(00:00:01, forceweekday writes at 00:00:01)\r$)");

// Status answers the terminal shows while the progress line is on it, before the run is cut.
constexpr std::size_t kAnswersBesideTheLine = 30;

// Ten simulated years with a status answer on the terminal every simulated day. The run is cut
// once the line has shown with answers beside it, a second of real time in or later; the same
// run on a pipe, started first, has then run longer than the one that showed it.
TEST_F(DevServerTest, ALongSimulationShowsItsProgressOnATerminalAndNothingOfItOnAPipe) {
  WriteConfig(testing_support::QuietConfig(
      R"("ForceDay": true, "DayToForce": 100, "FollowWeekCycle": true)"));
  const std::filesystem::path commands = ServerDir() / "daily.txt";
  std::ofstream(commands) << DailyStatus(3650);
  const std::vector<std::string> options = {
      "--tick-ms",  "1000",  "--day-seconds", "0",      "--clock", "2026-12-20T12:00:00",
      "--simulate", "3650d", "--commands",    commands, "--quiet"};
  // A terminal that can clear a line, whatever the one running the tests is.
  const std::map<std::string, std::string> env = {{"TZ", "UTC0"}, {"TERM", "xterm"}};
  auto piped = Start(options, env);
  PseudoTerminal terminal;
  ASSERT_FALSE(terminal.Name().empty());
  auto shown = Start(options, env, {{}, "", terminal.Name(), terminal.Name()});
  // Until the line has shown and lines have gone to the terminal beside it a while, however
  // fast this machine runs the simulation.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  const auto answers_after_the_first_draw = [&] {
    std::smatch draw;
    const std::string& bytes = terminal.Shown();
    if (!std::regex_search(bytes, draw, kDraw)) return std::size_t{0};
    return LinesMatching(bytes.substr(static_cast<std::size_t>(draw.position())), "day number: ")
        .size();
  };
  while (answers_after_the_first_draw() < kAnswersBesideTheLine &&
         std::chrono::steady_clock::now() < deadline)
    terminal.Read(100ms);
  ASSERT_GE(answers_after_the_first_draw(), kAnswersBesideTheLine)
      << terminal.Shown().substr(0, 2000);
  shown->Signal(SIGTERM);
  piped->Signal(SIGTERM);
  std::optional<int> status;
  while (!(status = shown->WaitForExit(0ms)) && std::chrono::steady_clock::now() < deadline) {
    terminal.Read(100ms);
  }
  terminal.Read(100ms);
  ASSERT_EQ(status, 128 + SIGTERM);

  const std::string& bytes = terminal.Shown();
  const std::size_t summary = bytes.find("\r\nday numbers by local day, 2026-12-20 12:00:00");
  ASSERT_NE(summary, std::string::npos)
      << bytes.substr(bytes.size() - std::min<std::size_t>(bytes.size(), 2000));
  // Each draw starts a line and is left only by another draw or an erase: no line runs on after
  // it, and it cuts none in two.
  std::size_t last_draw = 0;
  for (auto draw = std::sregex_iterator(bytes.begin(), bytes.begin() + summary, kDraw);
       draw != std::sregex_iterator(); ++draw) {
    const auto at = static_cast<std::size_t>(draw->position());
    last_draw = at + static_cast<std::size_t>(draw->length());
    EXPECT_TRUE(at == 0 || bytes[at - 1] == '\n' || bytes[at - 1] == '\r' ||
                bytes.compare(at - kErase.size(), kErase.size(), kErase) == 0)
        << bytes.substr(at - std::min<std::size_t>(at, 200), 300);
    EXPECT_EQ(bytes[last_draw], '\r') << bytes.substr(at, 300);
  }
  // Erased after its last draw, before the summary, which then starts on a clean line.
  EXPECT_LT(bytes.find(kErase, last_draw), summary);
  // Without its draws and erases, the lines the terminal was given, whole.
  const std::string rest = WithoutErases(std::regex_replace(bytes, kDraw, ""));
  EXPECT_EQ(rest.find('\x1b'), std::string::npos);
  const std::size_t log_end = rest.find("\r\n\r\nday numbers by local day");
  ASSERT_NE(log_end, std::string::npos);
  const std::vector<std::string> lines = LinesMatching(rest.substr(0, log_end + 2), "");
  EXPECT_GE(LinesMatching(rest.substr(0, log_end), "^day number: ").size(), kAnswersBesideTheLine);
  for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, kLine)) << line;

  // On a pipe: the bytes it always had.
  EXPECT_EQ(piped->WaitForExit(60s), 128 + SIGTERM);
  EXPECT_EQ(piped->Errors(), "");
  const std::string output = piped->Output();
  EXPECT_EQ(output.find_first_of("\r\x1b"), std::string::npos);
  EXPECT_TRUE(LinesMatching(output, "simulating").empty()) << output.substr(0, 2000);
  EXPECT_EQ(LinesMatching(output, "^day numbers by local day, 2026-12-20 12:00:00").size(), 1u);
}

// Before, on a 20-column terminal every redraw of the line wrapped and left a line behind.
// Each draw now fits in front of the last column, and a resize is followed at the next draw.
TEST_F(DevServerTest, TheProgressLineFitsANarrowTerminalAndFollowsItsResize) {
  const std::vector<std::string> options = {"--tick-ms",  "1000",    "--day-seconds",
                                            "0",          "--clock", "2026-12-20T12:00:00",
                                            "--simulate", "3650d",   "--quiet"};
  PseudoTerminal terminal;
  ASSERT_FALSE(terminal.Name().empty());
  terminal.SetColumns(20);
  auto shown = Start(options, {{"TZ", "UTC0"}, {"TERM", "xterm"}},
                     {{}, "", terminal.Name(), terminal.Name()});
  static const std::regex kAnyDraw(R"(\r([^\r\x1b]+)\x1b\[K\r)");
  const auto draws = [&terminal] {
    std::vector<std::string> texts;
    const std::string& bytes = terminal.Shown();
    for (auto draw = std::sregex_iterator(bytes.begin(), bytes.end(), kAnyDraw);
         draw != std::sregex_iterator(); ++draw) {
      texts.push_back((*draw)[1]);
    }
    return texts;
  };
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (draws().empty() && std::chrono::steady_clock::now() < deadline) terminal.Read(100ms);
  ASSERT_FALSE(draws().empty()) << terminal.Shown();
  const std::size_t narrow = draws().size();
  terminal.SetColumns(80);
  while (draws().size() == narrow && std::chrono::steady_clock::now() < deadline) {
    terminal.Read(100ms);
  }
  shown->Signal(SIGTERM);
  while (!shown->WaitForExit(0ms) && std::chrono::steady_clock::now() < deadline) {
    terminal.Read(100ms);
  }
  const std::vector<std::string> texts = draws();
  ASSERT_GT(texts.size(), narrow) << terminal.Shown();
  for (std::size_t i = 0; i < narrow; ++i) {
    EXPECT_LE(texts[i].size(), 19u) << texts[i];
    EXPECT_TRUE(texts[i].ends_with("...")) << texts[i];
  }
  EXPECT_TRUE(
      std::regex_match(texts.back(), std::regex(R"(simulating \d{4}-\d\d-\d\d +\d{1,2} %)")))
      << texts.back();
}

}  // namespace
}  // namespace devserver_test
