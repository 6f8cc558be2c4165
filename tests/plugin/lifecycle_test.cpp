/*
 * Checks the order of registry calls the plugin makes when it is loaded and unloaded, and that
 * nothing stays behind: no held id, no block of the game allocator, no mapped library. The host
 * records each call, and the tests compare that record with expected lists built by Registered and
 * Removed. Later suites make a registration or a removal throw and let the process exit with the
 * plugin still loaded. Where a test looks at unload alone, it clears the record after the load.
 */
#include "tests/plugin_fixture.h"

#include <cstdlib>
#include <vector>

#include <spdlog/sinks/stdout_sinks.h>

namespace {

using standin::Channel;
using standin::RegistryCall;
using standin::RegistryOperation;
using testing_support::PluginTest;

// num is the length of the id with its terminator: "day.set" has 7 characters and gives 8.
RegistryCall Registered(Channel channel, const char* id, std::int32_t num) {
  return {RegistryOperation::kRegister, channel, id, num};
}

RegistryCall Removed(Channel channel, const char* id, std::int32_t num) {
  return {RegistryOperation::kRemove, channel, id, num};
}

// Unload goes through all six rows in this order, whether or not a timer was registered, so the
// list holds for every configuration.
const std::vector<RegistryCall> kAllRemovals = {
    Removed(Channel::kConsole, "day.set", 8),  Removed(Channel::kRcon, "day.set", 8),
    Removed(Channel::kTimer, "forceday", 9),   Removed(Channel::kTimer, "forceweekday", 13),
    Removed(Channel::kTimer, "resetdays", 10), Removed(Channel::kTimer, "forcemonthday", 14),
};

class Lifecycle : public PluginTest {};

TEST_F(Lifecycle, LoadRegistersTheConsoleThenTheRconCommand) {
  LoadPlugin();
  const std::vector<RegistryCall> expected = {Registered(Channel::kConsole, "day.set", 8),
                                              Registered(Channel::kRcon, "day.set", 8)};
  EXPECT_EQ(host_.Registry().Calls(), expected);
  EXPECT_EQ(HeldIds(), (std::vector<std::string>{"console:day.set", "rcon:day.set"}));
}

TEST_F(Lifecycle, UnloadRemovesEveryRowInOrderAndLeavesNothingHeld) {
  // Taken before the load, so whatever the load allocates from the game must be given back by the
  // unload.
  const std::size_t blocks_before = LiveBlocks();
  LoadPlugin();
  host_.Registry().ClearCalls();
  host_.UnloadPlugin();
  EXPECT_EQ(host_.Registry().Calls(), kAllRemovals);
  EXPECT_TRUE(HeldIds().empty());
  EXPECT_EQ(LiveBlocks(), blocks_before);
  EXPECT_EQ(host_.Allocator().GetCounts().refused_frees, 0u);
}

TEST_F(Lifecycle, IdBuffersGoBackToTheGameAllocatorAfterEachCall) {
  const auto before = host_.Allocator().GetCounts();
  LoadPlugin();
  // Counts are compared as differences, because the fixture may have used the allocator before the
  // load.
  const auto loaded = host_.Allocator().GetCounts();
  // One fresh id per registration, each freed once the call has returned.
  EXPECT_EQ(loaded.mallocs - before.mallocs, 2u);
  EXPECT_EQ(loaded.frees - before.frees, 2u);
  EXPECT_EQ(loaded.live_blocks, before.live_blocks);
}

TEST_F(Lifecycle, UnloadRemovesTheLibraryFromTheProcess) {
  LoadPlugin();
  ASSERT_TRUE(host_.PluginMapped());
  host_.UnloadPlugin();
  // Unmapped, a later load starts again from fresh static objects.
  EXPECT_FALSE(host_.PluginMapped());
}

TEST_F(Lifecycle, ReloadWorksAsTheFirstLoad) {
  for (int round = 0; round < 3; ++round) {
    host_.Registry().ClearCalls();
    LoadPlugin();
    EXPECT_EQ(host_.Registry().Calls().size(), 2u);
    // Round 0 sends "day.set 1", round 1 "day.set 2" and so on, so a day left over from the round
    // before can't pass for a new write.
    host_.RunConsole(u"day.set " + std::u16string(1, static_cast<char16_t>(u'1' + round)));
    EXPECT_EQ(Day(), round + 1);
    host_.UnloadPlugin();
    EXPECT_TRUE(HeldIds().empty());
  }
}

// A server that reloads for weeks: the host's record holds the latest load's calls and the
// unload's that followed, never more.
TEST_F(Lifecycle, TheRecordOfRegistryCallsDoesNotGrowWithReloads) {
  // Two registrations and six removals make eight entries; a record that piled up would hold
  // sixteen after the second round.
  std::vector<RegistryCall> expected = {Registered(Channel::kConsole, "day.set", 8),
                                        Registered(Channel::kRcon, "day.set", 8)};
  expected.insert(expected.end(), kAllRemovals.begin(), kAllRemovals.end());
  for (int round = 0; round < 50; ++round) {
    LoadPlugin();
    host_.UnloadPlugin();
    ASSERT_EQ(host_.Registry().Calls(), expected) << "round " << round;
  }
}

TEST_F(Lifecycle, CommandsStopWorkingAfterUnload) {
  LoadPlugin();
  host_.UnloadPlugin();
  EXPECT_FALSE(host_.RunConsole(u"day.set 42"));
  EXPECT_FALSE(host_.RunRcon(u"day.set 42"));
  EXPECT_EQ(ForcedUpdates(), 0u);
}

}  // namespace

namespace {

class RaisingHost : public PluginTest {};

// The failing row is withdrawn too: a host may have kept its callback before raising.
TEST_F(RaisingHost, ARaisingRegistrationReleasesItsIdAndTheLoadWithdrawsEveryRow) {
  // Only the RCON row is set to fail, so the console row before it is already registered when the
  // load breaks off.
  host_.Registry().FailNext(RegistryOperation::kRegister, Channel::kRcon, "registry full");
  const standin::LoadOutcome outcome = TryLoadPlugin();
  EXPECT_FALSE(outcome.loaded);
  EXPECT_EQ(outcome.error, "registry full");
  std::vector<RegistryCall> expected = {
      Registered(Channel::kConsole, "day.set", 8), Registered(Channel::kRcon, "day.set", 8),
      Removed(Channel::kConsole, "day.set", 8), Removed(Channel::kRcon, "day.set", 8)};
  // After the load's own two withdrawals the detach still removes all six rows, so both day.set
  // rows are removed a second time. Removing an id that is no longer held must therefore be
  // harmless.
  expected.insert(expected.end(), kAllRemovals.begin(), kAllRemovals.end());
  EXPECT_EQ(host_.Registry().Calls(), expected);
  EXPECT_TRUE(HeldIds().empty());
  EXPECT_EQ(LiveBlocks(), 0u);
}

TEST_F(RaisingHost, ARaisingRemovalStillLetsEveryOtherRemovalBeMade) {
  LoadPlugin();
  host_.Registry().ClearCalls();
  // The first removal in the order is the one that fails, which leaves five others to prove that
  // the unload carries on.
  host_.Registry().FailNext(RegistryOperation::kRemove, Channel::kConsole, "registry busy");
  host_.UnloadPlugin();
  // The failed removal is in the record too, since the call was made.
  EXPECT_EQ(host_.Registry().Calls(), kAllRemovals);
  EXPECT_TRUE(HeldIds().empty());
  EXPECT_EQ(LiveBlocks(), 0u);
  const auto records = sink_->Records();
  ASSERT_FALSE(records.empty());
  // The error does not leave the unload; it ends up as the last line in the host's sink.
  EXPECT_TRUE(records.back().payload.ends_with("failed at unload: registry busy"))
      << records.back().payload;
}

}  // namespace

namespace {

class ProcessExit : public PluginTest {};

// The process may end with the plugin loaded: the detach still runs, before the library's
// static objects go.
TEST_F(ProcessExit, DeliversTheDetachWhileThePluginIsLoaded) {
  // The block runs in a child process, and only its exit code and stderr come back, hence the
  // stderr sink. A failed load ends with code 3, so it can't pass for a normal exit. The awaited
  // line belongs to the last of the six removals, which shows that the detach ran to its end.
  EXPECT_EXIT(
      {
        RestartHost({}, {std::make_shared<spdlog::sinks::stderr_sink_mt>()});
        // The host tells of each removal at debug.
        host_.Log().set_level(spdlog::level::debug);
        if (!host_.LoadPlugin(kPluginPath).loaded) std::_Exit(3);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "removed timer \"forcemonthday\"");
}

}  // namespace
