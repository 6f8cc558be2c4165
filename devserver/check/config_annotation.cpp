/*
 * Reads a config file's bytes and records where each top-level member's value stands, how it is
 * written and which keys only resemble a setting. AnnotateConfig fills one ConfigAnnotation in
 * stages and returns early at the first stage that fails, so later fields keep their defaults. The
 * text is stored before the parse, and the byte offsets in the members refer to that stored text.
 * Find, LineAndColumn, Line and EditedText then work from the filled annotation alone, without
 * going back to the file.
 */
#include "devserver/check/config_annotation.h"

#include "devserver/check/member_spans.h"
#include "devserver/check/nesting_depth.h"
#include "devserver/check/setting_keys.h"
#include "devserver/text/log_text.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace devserver::check {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// The cast is needed because std::tolower is undefined for negative values, which a plain char can
// hold for bytes above 0x7F.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

// Edits (a letter added, dropped or changed) from one key to the other, ignoring case.
std::size_t Distance(std::string_view a, std::string_view b) {
  // One row of the edit table is enough: after round i, row[j] is the cost from the first i
  // letters of a to the first j of b, and diagonal keeps the cell just overwritten. From "ab" to
  // "b" the row goes 0 1, then 1 1, then 2 1, which gives 1.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min(
          {row[j] + 1, row[j - 1] + 1, diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Why the file would not open: the first folder on the way that is missing, a directory, a
// permission.
std::string OpenFailure(const fs::path& path, bool& would_block) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) {
    // Climbs to the nearest folder that exists; the first step below it is what is missing. For
    // /srv/a/b/config.json with only /srv present, the message says that /srv has no a.
    fs::path existing = path.parent_path();
    while (!existing.empty() && !fs::exists(existing, error)) existing = existing.parent_path();
    const fs::path missing = path.lexically_relative(existing).begin()->string();
    return fmt::format("there is no {}: {} has no {}", path.string(),
                       existing.empty() ? "." : existing.string(), missing.string());
  }
  if (status.type() == fs::file_type::directory) return path.string() + " is a directory";
  // Settled before the open below, since opening a FIFO for reading waits for a writer. Type none
  // means that the status call itself failed, and goes on to the open attempt for a reason.
  if (status.type() != fs::file_type::regular && status.type() != fs::file_type::none) {
    would_block = true;
    return path.string() +
           " is not a regular file (a FIFO, a socket or a device): the plugin's load waits on "
           "it, and may never return";
  }
  std::ifstream probe(path);
  if (!probe.is_open())
    return fmt::format("{} cannot be opened: {}", path.string(), std::strerror(errno));
  return "";
}

// A key that is no setting enters ignored once and gets at most one slip, for the first entry of
// kSettingKeys within two edits, which need not be the closest one.
void NoteSlips(ConfigAnnotation& annotation, const std::string& key) {
  if (SettingNamed(key)) return;
  if (std::find(annotation.ignored.begin(), annotation.ignored.end(), key) !=
      annotation.ignored.end()) {
    return;
  }
  annotation.ignored.push_back(key);
  for (const SettingKey& setting : kSettingKeys) {
    if (SameIgnoringCase(key, setting.name) || Distance(key, setting.name) <= 2) {
      annotation.slips.push_back(
          {key, std::string(setting.name), SameIgnoringCase(key, setting.name)});
      return;
    }
  }
}

void NoteMembers(ConfigAnnotation& annotation) {
  for (const MemberSpan& span : TopLevelMembers(annotation.text)) {
    ConfigAnnotation::Member member;
    member.key = Json::parse(span.key_token).get<std::string>();
    member.written = annotation.text.substr(span.value_begin, span.value_end - span.value_begin);
    // The library's kind of the value as it stands at this place: a repeated key's earlier
    // values are parsed on their own.
    member.kind = Json::parse(member.written).type_name();
    member.value_begin = span.value_begin;
    member.value_end = span.value_end;
    std::tie(member.line, member.column) = annotation.LineAndColumn(span.value_begin);
    // Has to come before the move below, which leaves member.key unspecified.
    NoteSlips(annotation, member.key);
    annotation.members.push_back(std::move(member));
  }
}

}  // namespace

const SettingKey* SettingNamed(std::string_view name) {
  for (const SettingKey& setting : kSettingKeys) {
    if (setting.name == name) return &setting;
  }
  return nullptr;
}

// The pointer refers into members, so it holds only while the annotation lives and that vector is
// unchanged. It is null for an absent key.
const ConfigAnnotation::Member* ConfigAnnotation::Find(std::string_view key) const {
  for (auto member = members.rbegin(); member != members.rend(); ++member) {
    if (member->key == key) return &*member;
  }
  return nullptr;
}

std::pair<int, int> ConfigAnnotation::LineAndColumn(std::size_t offset) const {
  const std::string_view before = std::string_view(text).substr(0, offset);
  const std::size_t line_start = before.rfind('\n');
  const int line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t column =
      line_start == std::string_view::npos ? offset : offset - line_start - 1;
  return {line, static_cast<int>(column) + 1};
}

// Scans from the start on each call. A number below 1 or past the last line gives an empty string,
// just as an empty line does.
std::string ConfigAnnotation::Line(int line) const {
  std::istringstream in(text);
  std::string current;
  for (int number = 1; std::getline(in, current); ++number) {
    if (number == line) {
      if (!current.empty() && current.back() == '\r') current.pop_back();
      return current;
    }
  }
  return "";
}

ConfigAnnotation AnnotateConfig(const std::string& path) {
  ConfigAnnotation annotation;
  annotation.path = path;
  annotation.open_failure = OpenFailure(path, annotation.would_block);
  if (!annotation.open_failure.empty()) return annotation;
  std::ifstream file(path, std::ios::binary);
  annotation.text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  // The plugin refuses such a file before its parse grows; a document built from it here would
  // cost memory in proportion to the file.
  if (NestsDeeperThan(annotation.text, kPluginNestingLimit)) return annotation;
  std::istringstream in(annotation.text);
  Json document;
  try {
    in >> document;
  } catch (const Json::exception&) {
    return annotation;
  }
  annotation.parsed = true;
  annotation.document_kind = document.type_name();
  in >> std::ws;
  // White space has been skipped by now, so a final newline does not count as text.
  annotation.text_after_value = in.peek() != std::char_traits<char>::eof();
  if (document.is_object()) NoteMembers(annotation);
  return annotation;
}

// Values are spliced in as given, without a check that they are JSON. The annotation itself keeps
// the unedited text.
std::string EditedText(const ConfigAnnotation& annotation,
                       const std::vector<std::pair<std::string, std::string>>& edits) {
  std::vector<std::pair<const ConfigAnnotation::Member*, std::string>> places;
  for (const auto& [key, value] : edits) {
    if (const ConfigAnnotation::Member* member = annotation.Find(key))
      places.emplace_back(member, value);
  }
  // From the end, so that each edit leaves the offsets before it as they were.
  std::sort(places.begin(), places.end(), [](const auto& a, const auto& b) {
    return a.first->value_begin > b.first->value_begin;
  });
  std::string text = annotation.text;
  for (const auto& [member, value] : places) {
    text.replace(member->value_begin, member->value_end - member->value_begin, value);
  }
  return text;
}

}  // namespace devserver::check
