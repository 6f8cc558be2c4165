// The host's firing of its timers, which walks copies of the list it keeps while the list is
// unchanged: a callback that raises or fires the timers itself leaves no firing half done.
#include "standin/host.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

class TimerFiring : public ::testing::Test {
 protected:
  // A callback that notes whom the host says it is calling for.
  ArkApi::TimerCallback Note() {
    return [this] { fired_.push_back(host_.Registry().Caller()); };
  }

  standin::Host host_;
  std::vector<std::string> fired_;
};

TEST_F(TimerFiring, ACallbackThatRaisesLeavesTheNextFiringWhole) {
  standin::CommandRegistry& registry = host_.Registry();
  bool raise = false;
  registry.AddOnTimerCallback(FString("first"), [&] {
    Note()();
    if (!std::exchange(raise, false)) return;
    registry.AddOnTimerCallback(FString("third"), Note());
    throw std::runtime_error("first failed");
  });
  registry.AddOnTimerCallback(FString("second"), Note());
  host_.FireTimers();  // the copies made, and kept
  raise = true;
  EXPECT_THROW(host_.FireTimers(), std::runtime_error);
  EXPECT_TRUE(registry.Caller().empty());
  host_.FireTimers();
  host_.FireTimers();
  EXPECT_EQ(fired_, (std::vector<std::string>{"first", "second", "first", "first", "second",
                                              "third", "first", "second", "third"}));
}

TEST_F(TimerFiring, AFiringFromInsideACallbackRunsTheListOnceMoreUnderItsOwnNames) {
  standin::CommandRegistry& registry = host_.Registry();
  bool nest = false;
  registry.AddOnTimerCallback(FString("outer"), [&] {
    Note()();
    if (std::exchange(nest, false)) host_.FireTimers();
    Note()();
  });
  registry.AddOnTimerCallback(FString("other"), Note());
  host_.FireTimers();
  nest = true;
  host_.FireTimers();
  host_.FireTimers();
  EXPECT_EQ(fired_, (std::vector<std::string>{"outer", "outer", "other",                    //
                                              "outer", "outer", "outer", "other", "outer",  //
                                              "other",                                      //
                                              "outer", "outer", "other"}));
  EXPECT_TRUE(registry.Caller().empty());
}

}  // namespace
