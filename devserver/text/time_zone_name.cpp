#include "devserver/text/time_zone_name.h"

#include "devserver/text/log_text.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string_view>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace devserver::text {
namespace {

#if !defined(_WIN32)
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

#if defined(_WIN32)
std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return "";
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();  // the terminating null
  return utf8;
}

// What the C runtime made of TZ: "UTC+01:00 with summer time on US dates ...". Its names of
// the zone are left out: Wine's runtime cuts them short.
std::string RuntimesReading() {
  _tzset();
  const long east = -_timezone;
  const long minutes = (east < 0 ? -east : east) / 60;
  std::string offset = "UTC";
  offset += east < 0 ? '-' : '+';
  offset += (minutes / 60 < 10 ? "0" : "") + std::to_string(minutes / 60) + ":" +
            (minutes % 60 < 10 ? "0" : "") + std::to_string(minutes % 60);
  if (_daylight == 0) return offset + " without summer time";
  return offset +
         " with summer time from the second Sunday of March to the first Sunday of November "
         "(US dates)";
}
#endif

const char* Tz() {
  const char* tz = std::getenv("TZ");
  return tz != nullptr && *tz != '\0' ? tz : nullptr;
}

}  // namespace

std::string SystemZoneName() {
#if defined(_WIN32)
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  if (GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return "";
  const std::string key = Utf8(zone.TimeZoneKeyName);
  return key.empty() ? Utf8(zone.StandardName) : key;
#else
  return "";
#endif
}

std::string ZoneInUse() {
  if (const char* tz = Tz()) return "TZ " + std::string(tz);
  const std::string system = SystemZoneName();
  return system.empty() ? "TZ unset" : "Windows zone " + system + ", TZ unset";
}

std::string ChartZoneName() {
  if (const char* tz = Tz()) {
#if defined(_WIN32)
    return std::string(tz) + " as Windows' C runtime reads it, " + RuntimesReading();
#else
    return tz;
#endif
  }
  const std::string system = SystemZoneName();
  return system.empty() ? "" : "the Windows zone " + system + " (TZ unset)";
}

std::string SummaryZoneLine() {
#if defined(_WIN32)
  if (Tz() != nullptr)
    return "local days by TZ as Windows' C runtime reads it: " + RuntimesReading();
  const std::string system = SystemZoneName();
  return system.empty() ? "" : "local days of the Windows zone " + system + " (TZ unset)";
#else
  return "";
#endif
}

std::string TimeZoneProblem(const char* tz) {
  if (tz == nullptr || *tz == '\0') return "";
#if defined(_WIN32)
  // A name and a whole offset, without summer time, is what the runtime reads right.
  static const std::regex kPlain(R"(^:?[A-Za-z]{3}[+-]?\d{1,2}(?::\d{2}){0,2}$|^:?(?:UTC|GMT)$)");
  if (std::regex_match(tz, kPlain)) return "";
  return "TZ \"" + Printable(tz, 64) + "\" is read by Windows' C runtime, the plugin's, as " +
         RuntimesReading() +
         ", whatever its text says: unset TZ to preview in the Windows zone, which changes "
         "with tzutil /s";
#else
  std::string_view name(tz);
  if (name.front() == ':') name.remove_prefix(1);
  const std::string text(name);
  // Without a database file the C library still reads these two as UTC, rightly.
  if (text == "UTC" || text == "GMT") return "";
  if (IsZoneFile(text)) return "";
  if (IsPosixRule(text)) return "";
  return "TZ \"" + Printable(tz, 64) +
         "\" names no time zone (neither a zone of the time zone database such as "
         "Europe/Paris nor a rule such as CET-1CEST): the C library would take it for UTC";
#endif
}

}  // namespace devserver::text
