// The host puts each write the plugin makes to the account of whom it was calling for: the
// timer callback it fired, or the channel of the command it ran.
#include "tests/plugin_fixture.h"

#include <utility>

namespace testing_support {
namespace {

class WriterAttribution : public PluginTest {
 protected:
  std::vector<std::string> Writers() {
    std::vector<std::string> writers;
    for (const auto& update : host_.Game().ForcedUpdates()) writers.push_back(update.writer);
    return writers;
  }
};

TEST_F(WriterAttribution, ATimerWriteIsItsIdsInTheOrderFired) {
  WriteConfig(R"({"ForceDay": true, "DayToForce": 100, "FollowWeekCycle": true,
                  "ResetWhenReachDay": true, "DayToReset": 0, "DayToSetWhenReset": 5,
                  "FollowMonthDayNumber": true})");
  LoadPlugin();
  host_.FireTimers();
  EXPECT_EQ(Writers(),
            (std::vector<std::string>{"forceday", "forceweekday", "resetdays", "forcemonthday"}));
  EXPECT_TRUE(host_.Registry().Caller().empty());
}

TEST_F(WriterAttribution, ACommandsWriteIsItsChannels) {
  LoadPlugin();
  ASSERT_TRUE(host_.RunConsole(u"day.set 1"));
  ASSERT_TRUE(host_.RunRcon(u"day.set 2"));
  ASSERT_TRUE(host_.Registry().InvokeConsole(u"day.set", u"x 3"));
  ASSERT_TRUE(host_.Registry().InvokeRcon(u"day.set", u"x 4", host_.Game().World()));
  EXPECT_EQ(Writers(), (std::vector<std::string>{"console", "rcon", "console", "rcon"}));
}

TEST_F(WriterAttribution, ACallbackCalledOutsideTheHostIsUnknown) {
  WriteConfig(testing_support::QuietConfig(R"("ForceDay": true, "DayToForce": 100)"));
  LoadPlugin();
  host_.Registry().TimerCallbackOf(u"forceday")();
  EXPECT_EQ(Writers(), (std::vector<std::string>{"unknown"}));
}

TEST_F(WriterAttribution, TheCallerIsPutBackWhenTheWriteRaises) {
  LoadPlugin();
  host_.Game().FailForcedUpdates("replication failed");
  EXPECT_THROW(host_.RunConsole(u"day.set 9"), std::runtime_error);
  EXPECT_TRUE(host_.Registry().Caller().empty());
}

// The host fires copies that it makes again only when the list has changed: each change shows at
// the next firing, a change from inside a callback not before, and every write keeps its name.
TEST_F(WriterAttribution, AChangeToTheTimerListShowsAtTheNextFiring) {
  standin::CommandRegistry& registry = host_.Registry();
  std::vector<std::string> fired;
  const ArkApi::TimerCallback note = [&] { fired.push_back(registry.Caller()); };
  bool changed = false;
  registry.AddOnTimerCallback(FString("first"), [&] {
    note();
    if (std::exchange(changed, true)) return;
    registry.RemoveOnTimerCallback(FString("second"));
    registry.AddOnTimerCallback(FString("third"), note);
  });
  registry.AddOnTimerCallback(FString("second"), note);
  host_.FireTimers();
  EXPECT_EQ(fired, (std::vector<std::string>{"first", "second"}));
  fired.clear();
  host_.FireTimers();
  EXPECT_EQ(fired, (std::vector<std::string>{"first", "third"}));
  fired.clear();
  registry.RemoveOnTimerCallback(FString("first"));
  host_.FireTimers();
  host_.FireTimers();
  EXPECT_EQ(fired, (std::vector<std::string>{"third", "third"}));
  EXPECT_TRUE(registry.Caller().empty());
}

}  // namespace
}  // namespace testing_support
