/*
 * Calls DispatchEntry directly with the four Windows loader notifications: the thread ones must
 * leave the registry and the allocator alone, the process ones must load and unload the plugin,
 * and all four must return TRUE.
 */
#include "lifecycle/entry.h"
#include "tests/plugin_fixture.h"

namespace {

using testing_support::PluginTest;

class EntryDispatch : public PluginTest {};

TEST_F(EntryDispatch, ThreadNotificationsChangeNothing) {
  const auto before = host_.Allocator().GetCounts();
  EXPECT_EQ(DispatchEntry(nullptr, DLL_THREAD_ATTACH, nullptr), TRUE);
  EXPECT_EQ(DispatchEntry(nullptr, DLL_THREAD_DETACH, nullptr), TRUE);
  EXPECT_TRUE(host_.Registry().Calls().empty());
  EXPECT_EQ(host_.Allocator().GetCounts().mallocs, before.mallocs);
}

TEST_F(EntryDispatch, ProcessNotificationsRunLoadAndUnloadAndReportSuccess) {
  EXPECT_EQ(DispatchEntry(nullptr, DLL_PROCESS_ATTACH, nullptr), TRUE);
  EXPECT_EQ(HeldIds(), (std::vector<std::string>{"console:day.set", "rcon:day.set"}));
  EXPECT_EQ(DispatchEntry(nullptr, DLL_PROCESS_DETACH, nullptr), TRUE);
  EXPECT_TRUE(HeldIds().empty());
  // Two registrations at attach plus six removals at detach.
  EXPECT_EQ(host_.Registry().Calls().size(), 8u);
}

}  // namespace
