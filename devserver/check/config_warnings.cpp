/*
 * Builds the warning list by passing one vector through three helpers, which append narrowed
 * numbers, then ignored keys, then repeated keys; text after the first value comes last. A helper
 * that finds nothing appends nothing, so an empty result means there is nothing to warn of. The
 * lookup tables hold views and pointers into the annotation instead of copies, so it must stay
 * alive and unchanged during the call.
 */
#include "devserver/check/config_warnings.h"

#include "devserver/check/setting_keys.h"
#include "devserver/text/log_text.h"
#include "horolane/policies.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace devserver::check {
namespace {

std::string Quoted(const std::string& key) { return "\"" + text::Printable(key, 60) + "\""; }

// What ignoring a key resembling `setting` costs: an optional switch left out is false, and
// the policy it switches stays off. `absent` holds the optional settings the file lacks, found
// once for all the keys.
std::string Consequence(const std::vector<std::string_view>& absent, const std::string& setting) {
  // The empty string adds nothing to the caller's sentence: the resembled setting is required, or
  // the file also has it under its right key, so the slip switches nothing off.
  if (std::find(absent.begin(), absent.end(), setting) == absent.end()) return "";
  for (const horolane::Policy& policy : horolane::kPolicies) {
    if (setting == policy.switch_key) {
      return fmt::format(", so {} is false and {} stays off", setting, policy.id);
    }
  }
  // Reached for an optional setting that is no policy's switch, so there is no policy to name.
  return fmt::format(", so {} is false", setting);
}

void AddIgnored(const ConfigAnnotation& annotation, std::vector<std::string>& warnings) {
  std::unordered_map<std::string_view, const ConfigAnnotation::Slip*> slips;
  // The first slip for a key wins, since emplace leaves an existing entry alone.
  for (const ConfigAnnotation::Slip& slip : annotation.slips) slips.emplace(slip.key, &slip);
  std::vector<std::string_view> absent;
  for (const SettingKey& key : kSettingKeys) {
    if (!key.required && annotation.Find(key.name) == nullptr) absent.push_back(key.name);
  }
  for (const std::string& key : annotation.ignored) {
    const auto found = slips.find(key);
    const ConfigAnnotation::Slip* slip = found == slips.end() ? nullptr : found->second;
    if (slip == nullptr) {
      warnings.push_back(fmt::format("{} is no setting: the plugin ignores it", Quoted(key)));
    } else if (slip->letter_case) {
      warnings.push_back(fmt::format(
          "{} differs from {} only in letter case, and keys are matched exactly: the plugin "
          "ignores it{}",
          Quoted(key), slip->setting, Consequence(absent, slip->setting)));
    } else {
      warnings.push_back(fmt::format(
          "{} is no setting but a letter or two from {} (a typing slip?): the plugin ignores "
          "it{}",
          Quoted(key), slip->setting, Consequence(absent, slip->setting)));
    }
  }
}

// The written value is another number than the one read (or no number at all).
bool Changed(const std::string& written, std::int32_t read) {
  // parse throws on malformed text, so `written` must be one complete JSON value. The comparison
  // is by value, not spelling: 7.0 read as 7 is unchanged, while 7.5 read as 7 is a change. A
  // double holds each 32-bit integer exactly, so the cast loses nothing.
  const nlohmann::json value = nlohmann::json::parse(written);
  return !value.is_number() || value.get<double>() != static_cast<double>(read);
}

void AddNarrowings(const ConfigAnnotation& annotation, const PluginReading& reading,
                   std::vector<std::string>& warnings) {
  for (const SettingKey& key : kSettingKeys) {
    if (key.kind != SettingKey::Kind::kNumber) continue;
    const std::optional<std::int32_t> read = reading.Number(key.name);
    const ConfigAnnotation::Member* member = annotation.Find(key.name);
    // A setting the file lacks, or whose number was not learned, has nothing to compare. The test
    // also has to come before both pointers are dereferenced.
    if (!member || !read || !Changed(member->written, *read)) continue;
    warnings.push_back(fmt::format("{} at line {}: the plugin reads {} as {}", key.name,
                                   member->line, text::Printable(member->written, 60), *read));
  }
}

// In the order each key first comes, with counts and last places taken in one pass.
void AddRepeats(const ConfigAnnotation& annotation, std::vector<std::string>& warnings) {
  struct Seen {
    std::size_t times = 0;
    const ConfigAnnotation::Member* kept = nullptr;
  };
  std::unordered_map<std::string_view, Seen> seen;
  for (const ConfigAnnotation::Member& member : annotation.members) {
    Seen& key = seen[member.key];
    ++key.times;
    // Overwritten at each occurrence, so after the pass it points to the last one, which is the
    // member the library keeps.
    key.kept = &member;
  }
  for (const ConfigAnnotation::Member& member : annotation.members) {
    const auto found = seen.find(member.key);
    if (found == seen.end()) continue;
    // Copied out, not bound by reference, because the erase below destroys the entry. Erasing
    // makes each key report once: for a, b, a the first a reports 2 times with the third member's
    // line, and the later a finds no entry.
    const auto [times, kept] = found->second;
    seen.erase(found);
    if (times < 2) continue;
    warnings.push_back(fmt::format("{} is given {} times: the plugin keeps the last, {} at line {}",
                                   Quoted(member.key), times, text::Printable(kept->written, 60),
                                   kept->line));
  }
}

}  // namespace

std::vector<std::string> WarningsOf(const ConfigAnnotation& annotation,
                                    const PluginReading& reading) {
  std::vector<std::string> warnings;
  AddNarrowings(annotation, reading, warnings);
  AddIgnored(annotation, warnings);
  AddRepeats(annotation, warnings);
  if (annotation.text_after_value) {
    warnings.push_back("the text after the first JSON value is never read");
  }
  return warnings;
}

}  // namespace devserver::check
