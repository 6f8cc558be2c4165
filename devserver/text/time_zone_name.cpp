#include "devserver/text/time_zone_name.h"

#include "devserver/text/log_text.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string_view>
#include <system_error>

namespace devserver::text {
namespace {

// std offset [dst [offset] [,start[/time],end[/time]]], each name three letters or more, or
// any text in angle brackets.
bool IsPosixRule(const std::string& tz) {
  static const std::string kName = "(?:[A-Za-z]{3,}|<[A-Za-z0-9+-]+>)";
  static const std::string kOffset = R"([+-]?\d{1,2}(?::\d{1,2}){0,2})";
  static const std::string kChanges = R"((?:,[JM]?[0-9.]+(?:/[+-]?\d{1,3}(?::\d{1,2}){0,2})?){2})";
  static const std::regex kRule("^" + kName + kOffset + "(?:" + kName + "(?:" + kOffset +
                                ")?(?:" + kChanges + ")?)?$");
  return std::regex_match(tz, kRule);
}

#if !defined(_WIN32)
// A file of the database begins "TZif"; zone.tab and the like lie beside them.
bool IsZoneData(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  std::string magic(4, '\0');
  in.read(magic.data(), 4);
  return in && magic == "TZif";
}

bool IsZoneFile(const std::string& name) {
  // A name that climbs out of the database names no zone in it.
  if (name.empty() || name.find("..") != std::string::npos) return false;
  if (name.front() == '/') return IsZoneData(name);
  const char* dir = std::getenv("TZDIR");
  const std::filesystem::path base = dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo";
  return IsZoneData(base / name);
}
#endif

}  // namespace

std::string TimeZoneProblem(const char* tz) {
  if (tz == nullptr || *tz == '\0') return "";
  std::string_view name(tz);
  if (name.front() == ':') name.remove_prefix(1);
  const std::string text(name);
  // Without a database file the C library still reads these two as UTC, rightly.
  if (text == "UTC" || text == "GMT") return "";
#if !defined(_WIN32)
  if (IsZoneFile(text)) return "";
#endif
  if (IsPosixRule(text)) return "";
  return "TZ \"" + Printable(tz, 64) +
         "\" names no time zone (neither a zone of the time zone database such as "
         "Europe/Paris nor a rule such as CET-1CEST): the C library would take it for UTC";
}

}  // namespace devserver::text
