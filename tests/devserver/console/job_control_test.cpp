// Ctrl-Z and `fg` at the console, as an administrator does them: the server in an interactive
// shell on a terminal of tmux's, the keys sent and the screen read back.
#include "tests/devserver/devserver_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace devserver_test {
namespace {

// A tmux server of the test's own, on a socket named for the process, with one shell.
class Terminal {
 public:
  Terminal() : socket_("horolane-test-" + std::to_string(getpid())) {
    ok_ = Run("new-session -d -x 160 -y 50 'bash --norc --noprofile -i'") == 0;
  }
  ~Terminal() { Run("kill-server"); }

  bool Ok() const { return ok_; }
  void Keys(const std::string& keys) { Run("send-keys " + keys); }
  std::string Screen() const {
    const std::string command = "tmux -L " + socket_ + " capture-pane -p -S -100";
    std::string screen;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        screen.append(buffer, got);
      }
      pclose(pipe);
    }
    return screen;
  }
  // Whether a line of the screen matches `pattern` within `timeout`: long, as a suite run in
  // parallel under a sanitizer may take seconds to start the server; a pass returns at once.
  bool WaitFor(const std::string& pattern, std::chrono::milliseconds timeout = 30s) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (!LinesMatching(Screen(), pattern).empty()) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

 private:
  int Run(const std::string& arguments) const {
    return std::system(("tmux -L " + socket_ + " " + arguments + " >/dev/null 2>&1").c_str());
  }

  std::string socket_;
  bool ok_ = false;
};

TEST_F(DevServerTest, AfterCtrlZAndFgThePromptIsBackAndWhatIsShownIsWhatRuns) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
  WriteConfig(ConfigText(false));
  Terminal terminal;
  ASSERT_TRUE(terminal.Ok());
  terminal.Keys("'" + std::string(HOROLANE_DEVSERVER) + " --server-dir " + ServerDir().string() +
                " --plugin " + HOROLANE_PLUGIN_PATH + "' Enter");
  ASSERT_TRUE(terminal.WaitFor("loaded plugin")) << terminal.Screen();
  ASSERT_TRUE(terminal.WaitFor("^horolane> ?$")) << terminal.Screen();
  terminal.Keys("C-z");
  ASSERT_TRUE(terminal.WaitFor("Stopped")) << terminal.Screen();
  terminal.Keys("fg Enter");
  // The prompt drawn again below the shell's own lines.
  const auto end = std::chrono::steady_clock::now() + 30s;
  const auto PromptAfterFg = [&terminal] {
    const std::string screen = terminal.Screen();
    const auto fg = screen.find("# fg\n");
    return fg != std::string::npos && screen.find("\nhorolane>", fg) != std::string::npos;
  };
  while (!PromptAfterFg() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(PromptAfterFg()) << terminal.Screen();
  // Typed "day.set 1", the cursor one to the left, then "4": the line editor inserts it.
  terminal.Keys("'day.set 1' Left 4 Enter");
  EXPECT_TRUE(terminal.WaitFor("^horolane> day\\.set 41$")) << terminal.Screen();
  EXPECT_TRUE(terminal.WaitFor("day 41 by console")) << terminal.Screen();
  EXPECT_TRUE(LinesMatching(terminal.Screen(), "\\^\\[").empty()) << terminal.Screen();
  terminal.Keys("quit Enter");
  EXPECT_TRUE(terminal.WaitFor("^\\d\\d:\\d\\d:\\d\\d stopped$")) << terminal.Screen();
}

}  // namespace
}  // namespace devserver_test
