#pragma once

#include "horolane/config_file.h"

#include <filesystem>
#include <string>
#include <string_view>

// The plugin's configuration as the tests, benchmarks and fuzz targets write it, and where:
// the plugin's own path, from its public side (a test of the plugin's reading pins its literal
// text).
namespace testing_support {

// Every required key present and every policy off. `members`, such as
// R"("FollowWeekCycle": true)", come last: the JSON library keeps the last of a repeated key,
// so they override the quiet ones.
inline std::string QuietConfig(std::string_view members = {}) {
  std::string text =
      R"({"ForceDay": false, "DayToForce": 1, "FollowWeekCycle": false, "ResetWhenReachDay": false,
          "DayToReset": 365, "DayToSetWhenReset": 1)";
  if (!members.empty()) text.append(", ").append(members);
  return text + "}";
}

// The file the plugin reads below the server directory it is given.
inline std::filesystem::path ConfigPathIn(const std::filesystem::path& server_dir) {
  return horolane::ConfigFileIn(server_dir.string());
}

}  // namespace testing_support
