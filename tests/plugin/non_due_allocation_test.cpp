/*
 * Proves that a timer callback which is not yet due costs nothing: no heap allocation, no game
 * allocation, no world query and no update. The global operator new is replaced by one that
 * counts, and all four policies are fired once so that their later calls fall inside their
 * intervals. A second test confirms that the counter sees the plugin's allocations at all.
 */
#include "tests/plugin/policy_clock.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Every heap allocation of the process, the loaded plugin's included: the plugin imports the
// global operator new, which this executable defines.
namespace {
// Relaxed atomic steps are enough: threads may allocate at once, but no other data depends on the
// order of the counts.
std::atomic<std::uint64_t> heap_allocations{0};
}  // namespace

void* operator new(std::size_t bytes) {
  heap_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be mistaken for exhausted memory, so an empty request
  // asks for one byte.
  if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) return block;
  throw std::bad_alloc();
}
// Must stay paired with the malloc above; a different release function would corrupt the heap.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

using namespace testing_support;

class NonDueCall : public PolicyTest {};

TEST_F(NonDueCall, AllocatesNothingAndCallsNothingOfTheHost) {
  WriteConfig(QuietConfig(
      R"("ForceDay": true, "FollowWeekCycle": true, "ResetWhenReachDay": true, "DayToReset": 0,
                              "FollowMonthDayNumber": true)"));
  LoadPlugin();
  std::vector<ArkApi::TimerCallback> callbacks;
  for (const char16_t* id : {u"forceday", u"forceweekday", u"resetdays", u"forcemonthday"}) {
    callbacks.push_back(host_.Registry().TimerCallbackOf(id));
    ASSERT_TRUE(callbacks.back());
  }
  for (const auto& callback : callbacks) callback();  // due: each acts once
  ASSERT_EQ(ForcedUpdates(), 4u);

  // Read after the callback vector is filled and the first round is done, so neither adds to the
  // difference.
  const std::uint64_t heap_before = heap_allocations.load();
  const auto game_before = host_.Allocator().GetCounts();
  const std::uint64_t world_queries_before = host_.WorldQueries();
  for (int call = 0; call < 1000; ++call) {
    for (const auto& callback : callbacks) callback();
  }
  EXPECT_EQ(heap_allocations.load() - heap_before, 0u);
  const auto game_after = host_.Allocator().GetCounts();
  EXPECT_EQ(game_after.mallocs, game_before.mallocs);
  EXPECT_EQ(game_after.reallocs, game_before.reallocs);
  EXPECT_EQ(ForcedUpdates(), 4u);
  EXPECT_EQ(host_.WorldQueries(), world_queries_before);
}

// Without this check, a plugin bound to another operator new would make the zero above
// meaningless.
TEST_F(NonDueCall, TheCounterSeesThePluginsAllocations) {
  LoadPlugin();
  const std::uint64_t heap_before = heap_allocations.load();
  host_.UnloadPlugin();
  LoadPlugin();
  EXPECT_GT(heap_allocations.load(), heap_before);
}

}  // namespace
