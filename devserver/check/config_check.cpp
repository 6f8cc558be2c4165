/*
 * Sets two accounts of config.json side by side, the server's own reading and what the built
 * plugin does once loaded into the host, and turns them into report lines and an exit status.
 * CheckConfig drives it: the file is read first, then the plugin is probed, and the wording
 * follows from which of the two accepts the file. The reading has to come first because it finds
 * the files on which the plugin's load would hang. The Add functions append to one shared vector,
 * so the order of their calls is the order of the report.
 */
#include "devserver/check/config_check.h"

#include "devserver/check/config_reading.h"
#include "devserver/check/policy_outlook.h"
#include "devserver/text/local_time_text.h"
#include "devserver/text/log_text.h"
#include "platform/wall_clock.h"
#include "standin/text.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <climits>

namespace devserver::check {
namespace {

// Appended to the server directory as it is, so it has to keep its leading slash.
constexpr const char* kConfigTail = "/ArkApi/Plugins/Horolane/config.json";

// The built plugin's own verdict, and what each of its policies writes at its first call.
struct PluginProbe {
  bool loaded = false;
  bool attach_failed = false;  // the library loaded and its Load raised
  std::string error;
  std::vector<std::string> timers;
  // Policy id and the day number it forced at its first call; a policy that forced none has no
  // entry.
  std::vector<std::pair<std::string, std::int32_t>> writes;
};

// Each policy is due at its first call. The reset policy writes only at or above its limit,
// so the day number stands at the highest there is when it is called.
void FirePolicies(standin::Host& host, PluginProbe& probe) {
  for (const std::string& id : probe.timers) {
    if (id == "resetdays") host.Game().SetDayNumber(INT32_MAX);
    // A policy may leave the day alone, so growth in the list of forced updates tells whether it
    // wrote. Of several updates in one call, the last is kept.
    const std::size_t before = host.Game().ForcedUpdates().size();
    const ArkApi::TimerCallback callback = host.Registry().TimerCallbackOf(standin::FromUtf8(id));
    if (callback) callback();
    const auto& updates = host.Game().ForcedUpdates();
    if (updates.size() > before) probe.writes.emplace_back(id, updates.back().day_number);
  }
}

// The directory and the start day are set before LoadPlugin so that they already stand when the
// plugin's Load runs. The timers have to be read and fired before the closing Reset, which leaves
// the host without the plugin.
PluginProbe ProbePlugin(standin::Host& host, const CheckSettings& settings) {
  host.Reset({}, {});
  host.SetCurrentDir(settings.server_dir);
  host.Game().SetDayNumber(settings.start_day);
  const standin::LoadOutcome outcome = host.LoadPlugin(settings.plugin);
  PluginProbe probe;
  probe.loaded = outcome.loaded;
  // Separates a Load that raised from a library that could not be loaded at all; CheckConfig words
  // the two differently.
  probe.attach_failed = !outcome.error_type.empty();
  // Verbatim, but for control characters: a parse error quotes the file, which could hold a
  // terminal's escape sequences.
  probe.error = text::Printable(outcome.error, 4096);
  if (outcome.loaded) {
    probe.timers = host.Registry().Held(standin::Channel::kTimer);
    FirePolicies(host, probe);
  }
  host.Reset({}, {});
  return probe;
}

// The order of the tests keeps the dereferences valid: once refused and absent settings are dealt
// with, ReadSetting has filled either on or number. A changed number shows its explanation, such
// as "2.7 is read as 2, truncated toward zero", in place of the bare value.
std::string SettingLine(const SettingReading& setting) {
  std::string read;
  if (!setting.problem.empty()) {
    read = setting.present ? setting.written + "  REFUSED" : "(missing)  REFUSED";
  } else if (!setting.present) {
    read = "(absent) read as false";
  } else if (setting.on) {
    read = *setting.on ? "true" : "false";
  } else if (!setting.narrowing.empty()) {
    read = setting.narrowing;
  } else {
    read = fmt::format("{}", *setting.number);
  }
  // The longest key, FollowMonthDayNumber, has 20 letters, so a width of 21 keeps the values in
  // one column.
  return fmt::format("  {:<21} {}", setting.key, read);
}

void AddSettings(const ConfigReading& reading, std::vector<std::string>& lines) {
  // No settings means that the reading stopped before it reached them; AddReasons tells why.
  if (reading.settings.empty()) return;
  lines.push_back("settings, as the plugin reads them:");
  for (const SettingReading& setting : reading.settings) lines.push_back(SettingLine(setting));
  for (const ConfigReading::Ignored& ignored : reading.ignored) {
    lines.push_back(fmt::format(
        "  \"{}\" is no setting: the plugin ignores it{}", ignored.key,
        ignored.resembles.empty() ? "" : " (a typing slip for " + ignored.resembles + "?)"));
  }
  if (reading.text_after_value) {
    lines.push_back("  the text after the first JSON value is never read");
  }
}

// The line as a terminal shows it (control characters as '?', a long line cut), with a mark
// under the column where each byte is one character; columns count bytes.
void AddMarkedLine(const std::string& line, int column, std::vector<std::string>& lines) {
  const std::string shown = text::Printable(line);
  lines.push_back("    " + shown);
  const bool one_byte_each =
      shown == line || (shown.size() == line.size() &&
                        std::none_of(line.begin(), line.end(), [](char c) { return c & 0x80; }));
  // A line whose length Printable changed gets no mark, as its columns no longer match the file's.
  // The test for column below 1 also keeps column - 1 from wrapping to a huge count of spaces.
  if (!one_byte_each || column < 1) return;
  lines.push_back("    " + std::string(static_cast<std::size_t>(column - 1), ' ') + "^");
}

// What the server can tell beyond the plugin's message.
void AddReasons(const ConfigReading& reading, std::vector<std::string>& lines) {
  if (!reading.open_failure.empty()) lines.push_back("  " + reading.open_failure);
  // The order of these branches matters: a file nested too deep also has parse_failure set, so the
  // general message has to come last. That one is left for parse errors whose text names no
  // position.
  if (reading.parse_line > 0) {
    lines.push_back(fmt::format("  syntax error at line {}, column {}:", reading.parse_line,
                                reading.parse_column));
    AddMarkedLine(reading.parse_line_text, reading.parse_column, lines);
  } else if (reading.too_deep) {
    lines.push_back(fmt::format(
        "  the plugin refuses arrays and objects nested deeper than {} levels", kMaxPluginDepth));
  } else if (!reading.parse_failure.empty()) {
    lines.push_back("  the file is not JSON as the plugin's library reads it");
  }
  if (!reading.not_an_object.empty()) {
    lines.push_back(
        fmt::format("  the file holds a JSON {}, and the settings must be members of one object",
                    reading.not_an_object));
  }
  for (const SettingReading& setting : reading.settings) {
    if (!setting.problem.empty()) {
      lines.push_back(fmt::format("  {}: {}", setting.key, setting.problem));
    }
  }
}

std::string Joined(const std::vector<std::string>& items) {
  return items.empty() ? "(none)" : fmt::format("{}", fmt::join(items, ", "));
}

// Where the server's reading and the plugin differ, the reading is at fault: said, never hidden.
void AddDisagreements(const PluginProbe& probe, const std::vector<PolicyOutlook>& policies,
                      std::vector<std::string>& lines) {
  // Compared as ordered lists, so the same policies in another order count as a difference too.
  std::vector<std::string> expected;
  for (const PolicyOutlook& policy : policies) expected.push_back(policy.id);
  if (probe.timers != expected) {
    lines.push_back(fmt::format("the check reads the policies {} but the plugin registered {}",
                                Joined(expected), Joined(probe.timers)));
  }
  for (const auto& [id, day] : probe.writes) {
    for (const PolicyOutlook& policy : policies) {
      // A write can be compared only where the outlook predicts a starting value. An id without an
      // outlook needs no line here, since it has already made the two lists above differ.
      if (policy.id == id && policy.value_at_start && *policy.value_at_start != day) {
        lines.push_back(fmt::format("the check reads {} writing {} but the plugin wrote {}", id,
                                    *policy.value_at_start, day));
      }
    }
  }
}

}  // namespace

std::vector<std::string> CheckConfig(standin::Host& host, const CheckSettings& settings,
                                     int& status) {
  const std::string path = settings.server_dir + kConfigTail;
  const ConfigReading reading = ReadConfigAsThePluginDoes(path);
  std::vector<std::string> lines = {"config.json: " + path};
  AddSettings(reading, lines);
  // Failure is the default, so the early returns below need not set it; only the last test of the
  // function turns it into 0.
  status = 1;
  // Returns before ProbePlugin, which would otherwise wait on the same file.
  if (reading.would_block) {
    lines.push_back("the plugin would not load: its Load would wait on the file");
    AddReasons(reading, lines);
    return lines;
  }
  const PluginProbe probe = ProbePlugin(host, settings);
  // The library itself is at fault here, so nothing is said about the contents of the file.
  if (!probe.loaded && !probe.attach_failed) {
    lines.push_back(
        fmt::format("the plugin library {} cannot be loaded: {}", settings.plugin, probe.error));
    return lines;
  }
  if (!probe.loaded) {
    lines.push_back("the plugin would not load: " + probe.error);
    AddReasons(reading, lines);
    if (reading.Loads()) lines.push_back("the check's reading finds nothing wrong: it is at fault");
    return lines;
  }
  // The plugin's verdict wins, yet the status stays 1, because an outlook built on a reading that
  // refused the file would have no values to rest on.
  if (!reading.Loads()) {
    lines.push_back("the plugin loads, but the check's reading refuses the file: it is at fault");
    AddReasons(reading, lines);
    return lines;
  }
  const std::vector<PolicyOutlook> policies =
      PoliciesOf(reading, settings.start_ticks, settings.tick_ms);
  lines.push_back(fmt::format("the plugin loads; policies on, from {} {} with a tick every {} ms:",
                              text::FormatLocalTime(settings.start_ticks),
                              text::FormatUtcOffset(settings.start_ticks), settings.tick_ms));
  if (policies.empty()) lines.push_back("  (none: only day.set changes the day number)");
  for (const PolicyOutlook& policy : policies) lines.push_back("  " + policy.text);
  const std::vector<std::string> conflicts = ConflictsOf(reading);
  // Conflicts are reported but leave the status alone.
  lines.push_back(conflicts.empty() ? "conflicts: none" : "conflicts:");
  for (const std::string& conflict : conflicts) lines.push_back("  " + conflict);
  // Any line that AddDisagreements adds makes the check fail, so comparing the sizes is enough to
  // tell.
  const std::size_t before = lines.size();
  AddDisagreements(probe, policies, lines);
  if (lines.size() == before) status = 0;
  return lines;
}

}  // namespace devserver::check
