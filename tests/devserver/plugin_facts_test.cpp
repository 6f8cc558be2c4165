// The plugin's policies are written once, on its public side (horolane/policies.h): the plugin
// registers and throttles each as the table says, and every table of the server (the summary's
// columns, the chart's legend, status, --check) shows each policy of it, with its interval.
// Nothing here names a policy: a policy added to the table, or an interval changed there, is
// checked by these tests as it stands.
#include "devserver/check/config_check.h"
#include "devserver/console/status_report.h"
#include "devserver/record/chart.h"
#include "devserver/record/chart_record.h"
#include "devserver/record/policy_schedule.h"
#include "devserver/record/summary_columns.h"
#include "devserver/record/write_voice.h"
#include "devserver/text/duration_text.h"
#include "horolane/policies.h"
#include "platform/wall_clock.h"
#include "tests/plugin_fixture.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_support::PluginTest;
using testing_support::QuietConfig;

// 2026-12-20 12:00 UTC.
constexpr std::int64_t kNoon = 1'797'768'000LL * platform::kTicksPerSecond;

// Counted here from the seconds, beside the plugin's own conversion.
std::int64_t TicksOf(const horolane::Policy& policy) {
  return policy.interval_seconds * platform::kTicksPerSecond;
}

// Every switch on, and resetdays at every check: its limit is 0.
std::string EveryPolicyOn() {
  std::string members = R"("DayToReset": 0, "DayToSetWhenReset": 5)";
  for (const horolane::Policy& policy : horolane::kPolicies) {
    members += fmt::format(R"(, "{}": true)", policy.switch_key);
  }
  return QuietConfig(members);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class PluginFacts : public PluginTest {};

#if !defined(_WIN32)
// Its switch alone registers a policy, which then acts once per interval, and not sooner.
TEST_F(PluginFacts, EachSwitchRegistersItsPolicyWhichActsOncePerInterval) {
  for (const horolane::Policy& policy : horolane::kPolicies) {
    SCOPED_TRACE(policy.id);
    WriteConfig(QuietConfig(fmt::format(R"("{}": true, "DayToReset": 0)", policy.switch_key)));
    SetClock(kNoon);
    LoadPlugin();
    EXPECT_EQ(host_.Registry().Held(standin::Channel::kTimer), std::vector<std::string>{policy.id});
    const auto queries_after = [&](std::int64_t ticks) {
      SetClock(ticks);
      const std::uint64_t before = host_.WorldQueries();
      host_.FireTimers();
      return host_.WorldQueries() - before;
    };
    EXPECT_EQ(queries_after(kNoon), 1u);
    EXPECT_EQ(queries_after(kNoon + TicksOf(policy) - 1), 0u);
    EXPECT_EQ(queries_after(kNoon + TicksOf(policy)), 1u);
    host_.UnloadPlugin();
  }
}

// status: every policy, with the instant of its next action one interval after its first.
TEST_F(PluginFacts, StatusShowsEveryPolicyWithItsInterval) {
  WriteConfig(EveryPolicyOn());
  SetClock(kNoon);
  devserver::record::WriteVoice voice(host_);
  LoadPlugin();
  host_.FireTimers();
  const std::vector<std::string> status = devserver::console::StatusReport(host_, 1, voice);
  const std::string policies = status.back();
  for (const horolane::Policy& policy : horolane::kPolicies) {
    EXPECT_EQ(devserver::record::PolicySchedule::IntervalOf(policy.id), TicksOf(policy));
    const std::string shown =
        fmt::format("{} {} at {}", policy.id, policy.writes_every_action ? "writes" : "checks",
                    devserver::record::WhenText(kNoon + TicksOf(policy), kNoon));
    EXPECT_NE(policies.find(shown), std::string::npos) << shown << "\n" << Joined(status);
  }
}
#endif

// --check: every switch among the settings, and every policy's writes at its interval.
TEST_F(PluginFacts, CheckShowsEverySettingAndEveryPolicyWithItsInterval) {
  WriteConfig(EveryPolicyOn());
  const devserver::check::Report report = devserver::check::CheckConfig(
      host_, {server_dir_.string(), kPluginPath, kNoon, 1000, 0, 1, false});
  const std::string shown = Joined(report.lines);
  EXPECT_EQ(report.status, 0) << shown;
  // Every setting, and each day number as the file writes it: resetdays' limit is learned by
  // probes at its interval.
  for (const horolane::Setting& setting : horolane::kSettings) {
    EXPECT_NE(shown.find(fmt::format("\n  {:<21} ", setting.name)), std::string::npos)
        << setting.name << "\n"
        << shown;
  }
  for (const auto& [name, day] : {std::pair{horolane::setting::kDayToForce.name, 1},
                                  std::pair{horolane::setting::kDayToReset.name, 0},
                                  std::pair{horolane::setting::kDayToSetWhenReset.name, 5}}) {
    EXPECT_NE(shown.find(fmt::format("\n  {:<21} {}\n", name, day)), std::string::npos)
        << name << "\n"
        << shown;
  }
  for (const horolane::Policy& policy : horolane::kPolicies) {
    EXPECT_NE(shown.find(fmt::format("\n  {:<21} true\n", policy.switch_key)), std::string::npos)
        << policy.switch_key << "\n"
        << shown;
    const auto line = std::find_if(report.lines.begin(), report.lines.end(), [&](const auto& l) {
      return l.starts_with(fmt::format("  {:<14} writes ", policy.id));
    });
    ASSERT_NE(line, report.lines.end()) << policy.id << "\n" << shown;
    const std::string every = "every " + devserver::text::FormatDuration(TicksOf(policy));
    EXPECT_TRUE(line->ends_with(every)) << *line << "\n" << every;
  }
}

// The summary and the chart: a column and a legend entry of its own for each policy.
TEST(PluginFactsInTheRecord, EveryPolicyHasASummaryColumnAndAChartEntry) {
  std::set<std::string> writers;
  devserver::record::ChartRecord record(kNoon, 1);
  std::int32_t day = 1;
  for (const horolane::Policy& policy : horolane::kPolicies) {
    writers.insert(policy.id);
    ++day;
    record.Wrote(kNoon + day * platform::kTicksPerSecond, policy.id, day);
    record.Seen(kNoon + day * platform::kTicksPerSecond, day);
  }
  // The notes are wrapped to 80 columns: their words, one space apart.
  std::string notes;
  for (const std::string& line : devserver::record::SummaryColumnNotes(writers)) {
    std::istringstream words(line);
    for (std::string word; words >> word;) notes += word + " ";
  }
  const std::string svg =
      devserver::record::RenderChart(record, kNoon + 3600 * platform::kTicksPerSecond, "UTC");
  std::set<std::string> colours;
  for (const horolane::Policy& policy : horolane::kPolicies) {
    SCOPED_TRACE(policy.id);
    EXPECT_EQ(devserver::record::SummaryColumn(policy.id), policy.short_name);
    EXPECT_NE(notes.find(fmt::format("{} = {}", policy.short_name, policy.id)), std::string::npos)
        << notes;
    EXPECT_NE(svg.find(fmt::format(">{}: 1 write<", policy.id)), std::string::npos);
    const std::string group = fmt::format(R"(data-writer="{}" fill=")", policy.id);
    const std::size_t at = svg.find(group);
    ASSERT_NE(at, std::string::npos);
    colours.insert(svg.substr(at + group.size(), 7));
  }
  EXPECT_EQ(colours.size(), horolane::kPolicies.size()) << "each policy has a colour of its own";
}

}  // namespace
