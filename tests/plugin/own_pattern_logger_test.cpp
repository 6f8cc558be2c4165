/*
 * Tests the plugin's logger code called directly, without loading the plugin: first which sinks,
 * name and levels the set-up gives, then how a line is formatted by the logger's own pattern while
 * the shared sinks keep theirs.
 */
#include "lifecycle/plugin_log.h"
#include "tests/plugin_fixture.h"
#include "tests/time_zone.h"

#include <spdlog/spdlog.h>

namespace {

using testing_support::CapturingSink;
using testing_support::PluginTest;

class OwnPattern : public PluginTest {};

TEST_F(OwnPattern, SetUpGivesTheHorolaneLoggerOverTheHostsSinksInOrder) {
  auto second = std::make_shared<CapturingSink>();
  host_.Sinks() = {sink_, second};
  SetUpPluginLog();
  const auto& log = PluginLog();
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->name(), "Horolane");
  ASSERT_EQ(log->sinks().size(), 2u);
  EXPECT_EQ(log->sinks()[0], sink_);
  EXPECT_EQ(log->sinks()[1], second);
  EXPECT_EQ(log->level(), spdlog::level::info);
  EXPECT_EQ(log->flush_level(), spdlog::level::info);
  // The logger stays out of spdlog's global registry, so a lookup by name finds nothing.
  EXPECT_EQ(spdlog::get("Horolane"), nullptr);
  // Drops the logger, which would otherwise hold this test's sinks beyond its end.
  PluginLog().reset();
}

TEST_F(OwnPattern, FormatsItsOwnLinesInLocalTimeAndLeavesTheSinksFormatAlone) {
  testing_support::SetTimeZone("EST5EDT");
  OwnPatternLogger log("Horolane", {sink_});
  log.SetOwnPattern("%D %R [%n][%l] %v");
  // 2025-12-20 17:05:09 UTC is 12:05 in New York.
  const auto when = std::chrono::system_clock::time_point(std::chrono::seconds(1766250309));
  const spdlog::details::log_msg message(when, {}, "Horolane", spdlog::level::warn, "hello");
  EXPECT_EQ(log.FormatLine(message), "12/20/25 12:05 [Horolane][warning] hello\r\n");

  host_.Log().info("host line");
  // The host's timestamp takes 23 characters and a space follows, so its own format puts the
  // logger name at 24.
  EXPECT_EQ(sink_->Records().back().line.find("[ArkApi] [info] host line"), 24u);
  testing_support::ClearTimeZone();
}

}  // namespace
