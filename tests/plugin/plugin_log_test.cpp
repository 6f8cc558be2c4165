/*
 * Checks that the plugin's logger and the host's live side by side on the same sink objects: the
 * plugin's lines don't arrive at the captured sinks, the host's format survives the load, and the
 * shared references are given back at unload.
 */
#include "tests/plugin_fixture.h"

#include <regex>

namespace {

using testing_support::CapturingSink;
using testing_support::PluginTest;

// The host's lines end as spdlog ends them on each system.
#if defined(_WIN32)
constexpr const char* kHostLineEnd = "\r\n";
#else
constexpr const char* kHostLineEnd = "\n";
#endif

class PluginLog : public PluginTest {};

// Commands, timers and unload all run first, so each of these paths has had its chance to log.
TEST_F(PluginLog, TheHostsSinksReceiveNothingFromThePlugin) {
  LoadPlugin();
  host_.RunConsole(u"day.set 42");
  host_.RunRcon(u"day.set 43");
  host_.FireTimers();
  host_.UnloadPlugin();
  for (const auto& record : sink_->Records()) EXPECT_NE(record.logger, "Horolane") << record.line;
}

TEST_F(PluginLog, TheHostsLinesKeepTheHostsFormatAfterLoad) {
  LoadPlugin();
  host_.Log().info("marker");
  const auto records = sink_->Records();
  ASSERT_FALSE(records.empty());
  const auto& last = records.back();
  EXPECT_EQ(last.payload, "marker");
  // regex_match must cover the whole line, so a missing or doubled line end fails as well.
  EXPECT_TRUE(std::regex_match(
      last.line, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[ArkApi\] \[info\] marker)" +
                            std::string(kHostLineEnd))))
      << last.line;
}

TEST_F(PluginLog, TheLoggerSharesTheHostsSinkObjectsUntilUnload) {
  auto second = std::make_shared<CapturingSink>();
  RestartHost({}, {sink_, second});
  // Taken after the restart, because the host itself holds references to both sinks.
  const long first_uses = sink_.use_count();
  const long second_uses = second.use_count();
  LoadPlugin();
  // The plugin's logger holds one more reference to each of the same objects.
  EXPECT_EQ(sink_.use_count(), first_uses + 1);
  EXPECT_EQ(second.use_count(), second_uses + 1);
  host_.UnloadPlugin();
  EXPECT_EQ(sink_.use_count(), first_uses);
  EXPECT_EQ(second.use_count(), second_uses);
}

TEST_F(PluginLog, AnEmptySinkListStillLoads) {
  // With no sinks to share, the load and the command must still work.
  RestartHost({}, {});
  LoadPlugin();
  host_.RunConsole(u"day.set 42");
  EXPECT_EQ(Day(), 42);
}

}  // namespace
