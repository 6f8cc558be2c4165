#include "devserver/check/config_annotation.h"

#include "devserver/check/member_spans.h"
#include "devserver/check/nesting_depth.h"
#include "devserver/check/setting_keys.h"
#include "devserver/text/log_text.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>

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
std::string OpenFailure(const fs::path& path, int error) {
  std::error_code ignored;
  if (error == ENOENT) {
    fs::path existing = path.parent_path();
    while (!existing.empty() && !fs::exists(existing, ignored)) existing = existing.parent_path();
    const fs::path missing = path.lexically_relative(existing).begin()->string();
    return fmt::format("there is no {}: {} has no {}", path.string(),
                       existing.empty() ? "." : existing.string(), missing.string());
  }
  if (error == EISDIR) return path.string() + " is a directory";
  return fmt::format("{} cannot be opened: {}", path.string(), std::strerror(error));
}

#if defined(_WIN32)
int OpenToRead(const char* path) { return _open(path, _O_RDONLY | _O_BINARY); }
long ReadSome(int fd, char* into, std::size_t count) {
  return _read(fd, into, static_cast<unsigned>(count));
}
void CloseFile(int fd) { _close(fd); }
#else
int OpenToRead(const char* path) { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
long ReadSome(int fd, char* into, std::size_t count) {
  return static_cast<long>(read(fd, into, count));
}
void CloseFile(int fd) { close(fd); }
#endif

// The file's bytes, read once from one open: every account of the check is of this reading,
// and the plugin is given a copy of exactly these bytes (config_check.h). Opened without
// blocking, so that a FIFO is named and left unread; no more than kMaxCheckedConfig bytes and
// one are read.
void ReadOnce(ConfigAnnotation& annotation) {
  const fs::path path = annotation.path;
  const int fd = OpenToRead(annotation.path.c_str());
  if (fd < 0) {
    annotation.open_failure = OpenFailure(path, errno);
    return;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    annotation.open_failure = OpenFailure(path, EISDIR);
  } else if (!S_ISREG(status.st_mode)) {
    annotation.would_block = true;
    annotation.open_failure =
        path.string() +
        " is not a regular file (a FIFO, a socket or a device): the plugin's load waits on "
        "it, and may never return";
  } else {
    char buffer[64 * 1024];
    for (;;) {
      const long got = ReadSome(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        annotation.open_failure =
            fmt::format("{} cannot be read: {}", path.string(), std::strerror(errno));
        break;
      }
      if (got == 0) break;
      annotation.text.append(buffer, static_cast<std::size_t>(got));
      if (annotation.text.size() > kMaxCheckedConfig) {
        annotation.too_large = true;
        annotation.text.clear();
        annotation.text.shrink_to_fit();
        break;
      }
    }
    annotation.read = annotation.open_failure.empty() && !annotation.too_large;
  }
  CloseFile(fd);
}

// The JSON library's reading of the first value, as the plugin's stream extraction makes it,
// without a document: its kind, whether it parses, and no memory in proportion to the text.
class FirstValue : public nlohmann::json_sax<Json> {
 public:
  std::string kind;

  bool null() override { return Scalar("null"); }
  bool boolean(bool) override { return Scalar("boolean"); }
  bool number_integer(number_integer_t) override { return Scalar("number"); }
  bool number_unsigned(number_unsigned_t) override { return Scalar("number"); }
  bool number_float(number_float_t, const string_t&) override { return Scalar("number"); }
  bool string(string_t&) override { return Scalar("string"); }
  bool binary(binary_t&) override { return Scalar("binary"); }
  bool start_object(std::size_t) override { return Open("object"); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open("array"); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool Scalar(const char* name) {
    if (depth_ == 0) kind = name;
    return true;
  }
  bool Open(const char* name) {
    if (depth_++ == 0) kind = name;
    return true;
  }
  bool Close() {
    --depth_;
    return true;
  }

  std::size_t depth_ = 0;
};

void NoteSlips(ConfigAnnotation& annotation, std::unordered_set<std::string>& ignored,
               const std::string& key) {
  if (SettingNamed(key)) return;
  if (!ignored.insert(key).second) return;
  annotation.ignored.push_back(key);
  for (const SettingKey& setting : kSettingKeys) {
    if (SameIgnoringCase(key, setting.name) || Distance(key, setting.name) <= 2) {
      annotation.slips.push_back(
          {key, std::string(setting.name), SameIgnoringCase(key, setting.name)});
      return;
    }
  }
}

// One pass over the text for the places of all members, which come in file order: a count from
// the start for each would cost the square of the number of members.
void NoteMembers(ConfigAnnotation& annotation) {
  std::unordered_set<std::string> ignored;
  std::size_t counted_to = 0;
  int line = 1;
  std::size_t line_start = 0;
  for (const MemberSpan& span : TopLevelMembers(annotation.text)) {
    ConfigAnnotation::Member member;
    member.key = Json::parse(span.key_token).get<std::string>();
    member.written = annotation.text.substr(span.value_begin, span.value_end - span.value_begin);
    // The library's kind of the value as it stands at this place: a repeated key's earlier
    // values are parsed on their own.
    member.kind = Json::parse(member.written).type_name();
    member.value_begin = span.value_begin;
    member.value_end = span.value_end;
    for (; counted_to < span.value_begin; ++counted_to) {
      if (annotation.text[counted_to] == '\n') {
        ++line;
        line_start = counted_to + 1;
      }
    }
    member.line = line;
    member.column = static_cast<int>(span.value_begin - line_start) + 1;
    NoteSlips(annotation, ignored, member.key);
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
  ReadOnce(annotation);
  if (!annotation.read) return annotation;
  // The plugin refuses such a file before its parse grows; a parse of it here would cost
  // memory in proportion to the file.
  if (NestsDeeperThan(annotation.text, kPluginNestingLimit)) return annotation;
  std::istringstream in(annotation.text);
  FirstValue first;
  if (!Json::sax_parse(in, &first, Json::input_format_t::json, false)) return annotation;
  annotation.parsed = true;
  annotation.document_kind = first.kind;
  in >> std::ws;
  annotation.text_after_value = in.peek() != std::char_traits<char>::eof();
  if (annotation.document_kind == "object") NoteMembers(annotation);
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
