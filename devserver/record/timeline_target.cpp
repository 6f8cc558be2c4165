/*
 * Decides whether a timeline may replace what is at a path, by reading alone: first whether it is
 * the configuration file, then whether it is a regular file with content, and last whether that
 * content begins with the timeline's header.
 */
#include "devserver/record/timeline_target.h"

#include "devserver/record/timeline_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace devserver::record {
namespace {

// Only as much as the header and its line break: the file may be large, or not text.
bool StartsWithTheHeader(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string first(kTimelineHeader.size() + 1, '\0');
  in.read(first.data(), static_cast<std::streamsize>(first.size()));
  first.resize(static_cast<std::size_t>(in.gcount()));
  // The buffer has one byte beyond the header, so a file with CRLF line ends leaves '\r' here and
  // one with LF leaves '\n'.
  if (!first.empty() && first.back() == '\n') first.pop_back();
  if (!first.empty() && first.back() == '\r') first.pop_back();
  return first == kTimelineHeader;
}

}  // namespace

std::string TimelineTargetProblem(const std::string& path, const std::string& config_path) {
  std::error_code error;
  // This compares the files themselves, so a link or another spelling of the configuration's path
  // is caught too.
  if (std::filesystem::equivalent(path, config_path, error) && !error) {
    return path + " is the plugin's configuration file";
  }
  const auto status = std::filesystem::status(path, error);
  if (error || !std::filesystem::is_regular_file(status)) return "";
  if (std::filesystem::file_size(path, error) == 0 || error) return "";
  if (StartsWithTheHeader(path)) return "";
  return path + " exists and is not a timeline (its first line is not \"" +
         std::string(kTimelineHeader) + "\"): it is left as it is";
}

}  // namespace devserver::record
