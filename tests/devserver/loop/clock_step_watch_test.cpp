// The watch on the machine's clock, driven by readings made up here: no clock is stepped.
#include "devserver/loop/clock_step_watch.h"
#include "platform/wall_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devserver::loop {
namespace {

using std::chrono::seconds;
using Steady = std::chrono::steady_clock::time_point;

constexpr std::int64_t kSecond = platform::kTicksPerSecond;
constexpr std::int64_t kStart = 1'797'000'000 * kSecond;  // the machine's clock at the start

// The machine's clock set ahead or back by `step_seconds` during the second after `at`.
struct Look {
  int at;
  std::int64_t step_seconds;
};

// Looks once a second, from second 1; what the watch said at each, in order.
std::vector<std::string> Said(ClockStepWatch& watch, const std::vector<Look>& steps, int looks) {
  std::vector<std::string> said;
  std::int64_t stepped = 0;
  for (int second = 1; second <= looks; ++second) {
    for (const Look& step : steps) {
      if (step.at == second) stepped += step.step_seconds * kSecond;
    }
    const std::optional<std::string> line =
        watch.Look(Steady(seconds(second)), kStart + second * kSecond + stepped);
    if (line) said.push_back(*line);
  }
  return said;
}

ClockStepWatch OwnedWatch() {
  ClockStepWatch watch(Steady(seconds(0)), kStart);
  watch.OwnClock("--clock/--speed", "restart without them to follow the machine");
  return watch;
}

struct Case {
  const char* name;
  std::vector<Look> steps;
  std::vector<std::string> said;
};

class ClockStepWatchTest : public testing::TestWithParam<Case> {};

TEST_P(ClockStepWatchTest, TellsOfAStepOnceAndOfNothingElse) {
  ClockStepWatch watch = OwnedWatch();
  EXPECT_EQ(Said(watch, GetParam().steps, 10), GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ClockStepWatchTest,
    testing::Values(
        Case{"None", {}, {}},
        Case{"Forward",
             {{3, 3720}},
             {"the machine's clock stepped forward 1 h 2 min; the plugin's clock is the server's "
              "own (--clock/--speed): restart without them to follow the machine"}},
        Case{"Back",
             {{5, -30}},
             {"the machine's clock stepped back 30 s; the plugin's clock is the server's own "
              "(--clock/--speed): restart without them to follow the machine"}},
        // NTP's slew: a second's difference is within what two looks can part by.
        Case{"LessThanAStep", {{2, 1}, {6, -1}}, {}},
        Case{"ADayAndAMinute",
             {{2, 86400 + 60 + 5}},
             {"the machine's clock stepped forward 1 d; the plugin's clock is the server's own "
              "(--clock/--speed): restart without them to follow the machine"}},
        // Told once: a clock stepped back and then forth again is one piece of advice.
        Case{"BackAndForth",
             {{2, -600}, {7, 600}},
             {"the machine's clock stepped back 10 min; the plugin's clock is the server's own "
              "(--clock/--speed): restart without them to follow the machine"}}),
    [](const auto& test) { return test.param.name; });

// While the plugin follows the machine's clock a step reaches it as on a real server: nothing
// to tell, then or once the server's clock is set later.
TEST(ClockStepWatch, AStepWhileThePluginFollowsTheMachineIsNotTold) {
  ClockStepWatch watch(Steady(seconds(0)), kStart);
  EXPECT_TRUE(Said(watch, {{2, 3600}}, 4).empty());
  watch.OwnClock("set by the console's clock", "restart to follow the machine");
  EXPECT_FALSE(watch.Look(Steady(seconds(5)), kStart + 3605 * kSecond).has_value());
  EXPECT_EQ(watch.Look(Steady(seconds(6)), kStart + 3606 * kSecond - 120 * kSecond),
            "the machine's clock stepped back 2 min; the plugin's clock is the server's own (set "
            "by the console's clock): restart to follow the machine");
}

}  // namespace
}  // namespace devserver::loop
