/*
 * Checks which registry rows a configuration switches on, and how a load that fails over its
 * configuration takes them back. Both commands are registered first, then one timer for each
 * policy that is on, in a fixed order; unload removes all six rows regardless. The tests write or
 * delete the configuration before the load, then compare the host's record of calls with lists
 * built by Call. A failed load leaves two sets of removals in that record: its own, then those of
 * the detach.
 */
#include "tests/plugin/config_cases.h"
#include "tests/plugin_fixture.h"

#include <vector>

namespace {

using standin::Channel;
using standin::RegistryCall;
using standin::RegistryOperation;
using testing_support::PluginTest;

// The number is derived from the id, its length plus one for the terminator: 8 for "day.set", 14
// for "forcemonthday".
RegistryCall Call(RegistryOperation operation, Channel channel, const char* id) {
  return {operation, channel, id, static_cast<std::int32_t>(std::string(id).size() + 1)};
}

const auto kRegister = RegistryOperation::kRegister;
const auto kRemove = RegistryOperation::kRemove;

const RegistryCall kConsoleDaySet = Call(kRegister, Channel::kConsole, "day.set");
const RegistryCall kRconDaySet = Call(kRegister, Channel::kRcon, "day.set");

// The order matters, as the lists are compared entry by entry.
std::vector<RegistryCall> AllRemovals() {
  return {
      Call(kRemove, Channel::kConsole, "day.set"), Call(kRemove, Channel::kRcon, "day.set"),
      Call(kRemove, Channel::kTimer, "forceday"),  Call(kRemove, Channel::kTimer, "forceweekday"),
      Call(kRemove, Channel::kTimer, "resetdays"), Call(kRemove, Channel::kTimer, "forcemonthday")};
}

// month_member is pasted in before the closing brace, so it must bring its own leading comma. An
// empty string leaves the key out altogether, and a test may pass a value of the wrong type.
std::string Config(bool force_day, bool week, bool reset, const std::string& month_member) {
  auto flag = [](bool on) { return on ? "true" : "false"; };
  return std::string(R"({"ForceDay": )") + flag(force_day) +
         R"(, "DayToForce": 1, "FollowWeekCycle": )" + flag(week) + R"(, "ResetWhenReachDay": )" +
         flag(reset) + R"(, "DayToReset": 365, "DayToSetWhenReset": 1)" + month_member + "}";
}

struct RowsCase {
  const char* name;
  std::string config;
  // The expected calls of the load, in order; the removals are the same for every case and are not
  // listed.
  std::vector<RegistryCall> registrations;
};

void PrintTo(const RowsCase& c, std::ostream* out) { *out << c.name; }

// Leaving out the month day key and setting it to false must give the same rows, which is why both
// stand as cases of their own.
class PolicyRows : public PluginTest, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(PolicyRows, RegisterWhatTheSwitchesSayAndUnloadRemovesAllSix) {
  WriteConfig(GetParam().config);
  LoadPlugin();
  EXPECT_EQ(host_.Registry().Calls(), GetParam().registrations);
  // Cleared so that the comparison after the unload sees removals alone.
  host_.Registry().ClearCalls();
  host_.UnloadPlugin();
  // A row that was never registered is removed as well, so the unload does not depend on what the
  // switches said.
  EXPECT_EQ(host_.Registry().Calls(), AllRemovals());
  EXPECT_TRUE(HeldIds().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Switches, PolicyRows,
    ::testing::Values(
        RowsCase{"all_off", Config(false, false, false, ""), {kConsoleDaySet, kRconDaySet}},
        RowsCase{"month_day_off",
                 Config(false, false, false, R"(, "FollowMonthDayNumber": false)"),
                 {kConsoleDaySet, kRconDaySet}},
        RowsCase{"all_on",
                 Config(true, true, true, R"(, "FollowMonthDayNumber": true)"),
                 {kConsoleDaySet, kRconDaySet, Call(kRegister, Channel::kTimer, "forceday"),
                  Call(kRegister, Channel::kTimer, "forceweekday"),
                  Call(kRegister, Channel::kTimer, "resetdays"),
                  Call(kRegister, Channel::kTimer, "forcemonthday")}},
        RowsCase{"only_month_day",
                 Config(false, false, false, R"(, "FollowMonthDayNumber": true)"),
                 {kConsoleDaySet, kRconDaySet, Call(kRegister, Channel::kTimer, "forcemonthday")}},
        RowsCase{"week_and_reset",
                 Config(false, true, true, ""),
                 {kConsoleDaySet, kRconDaySet, Call(kRegister, Channel::kTimer, "forceweekday"),
                  Call(kRegister, Channel::kTimer, "resetdays")}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

class FailedLoad : public PluginTest {};

TEST_F(FailedLoad, WithdrawsEveryRegistrationBeforeTheFailureLeaves) {
  // The number 1 stands where a boolean is needed. ForceDay is on and registered before that
  // member is read, so the failure comes with three rows in place.
  WriteConfig(Config(true, false, false, R"(, "FollowMonthDayNumber": 1)"));
  const standin::LoadOutcome outcome = TryLoadPlugin();
  ASSERT_FALSE(outcome.loaded);
  // The message ends with the type that was found in the file.
  EXPECT_EQ(outcome.error, testing_support::kTypeError302Boolean + "number");
  // Registered up to the failure, withdrawn by the load itself, then the detach's removals.
  std::vector<RegistryCall> expected = {kConsoleDaySet,
                                        kRconDaySet,
                                        Call(kRegister, Channel::kTimer, "forceday"),
                                        Call(kRemove, Channel::kConsole, "day.set"),
                                        Call(kRemove, Channel::kRcon, "day.set"),
                                        Call(kRemove, Channel::kTimer, "forceday")};
  // Three registrations, three withdrawals and these six make twelve calls in all.
  for (const RegistryCall& removal : AllRemovals()) expected.push_back(removal);
  EXPECT_EQ(host_.Registry().Calls(), expected);
  EXPECT_TRUE(HeldIds().empty());
  // A load that fails must not leave the library in the process, or the next attempt would meet
  // its old static objects.
  EXPECT_FALSE(host_.PluginMapped());
}

TEST_F(FailedLoad, WithoutAFileNoCommandStaysRegistered) {
  RemoveConfig();
  const standin::LoadOutcome outcome = TryLoadPlugin();
  EXPECT_EQ(outcome.error, "Can't open config.json");
  // Both commands are registered before the file is opened, so they have to be withdrawn. Only the
  // first four calls are compared; the detach's removals come after them. The range needs at least
  // four entries.
  EXPECT_EQ(std::vector<RegistryCall>(host_.Registry().Calls().begin(),
                                      host_.Registry().Calls().begin() + 4),
            (std::vector<RegistryCall>{kConsoleDaySet, kRconDaySet,
                                       Call(kRemove, Channel::kConsole, "day.set"),
                                       Call(kRemove, Channel::kRcon, "day.set")}));
  EXPECT_TRUE(HeldIds().empty());
}

// The failure must leave nothing that hinders a second attempt in the same process.
TEST_F(FailedLoad, ALaterLoadWithAGoodFileWorks) {
  RemoveConfig();
  ASSERT_FALSE(TryLoadPlugin().loaded);
  WriteConfig(testing_support::ForceDayConfig("9"));
  LoadPlugin();
  // Loading registers the timer, but the day is checked once the timer has fired.
  host_.FireTimers();
  EXPECT_EQ(Day(), 9);
}

}  // namespace
