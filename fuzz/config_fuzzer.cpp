// Arbitrary bytes as config.json: ReadConfig, then the optional "FollowMonthDayNumber" read,
// must end in the settings read or in one of the failures the configuration reading lists,
// and what they leave behind must agree with the document that was read.
#include "config/bounded_parse.h"
#include "config/day_settings.h"
#include "config/plugin_config.h"
#include "fuzz/config_model.h"
#include "fuzz/fuzz_check.h"
#include "standin/host.h"
#include "testing/config_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

std::filesystem::path config_path;
// The plugin reads the server's directory from its host: the process's one, alive for the run.
standin::Host host;

void WriteConfig(const std::uint8_t* data, std::size_t size) {
  std::ofstream file(config_path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The document after a parse that succeeded, whatever the settings then made of it.
void CheckSettingsAgainstDocument(const std::string& type_error_message) {
  const fuzz::SettingsVerdict verdict = fuzz::JudgeSettings(PluginConfig);
  FUZZ_CHECK(verdict.expected_message == type_error_message,
             "expected \"" + verdict.expected_message + "\", got \"" + type_error_message + "\"");
  FUZZ_CHECK(fuzz::SameSettings(DaySettings, verdict.settings),
             "the settings differ from what the document holds");
}

void CheckOptionalSwitch() {
  const fuzz::SwitchVerdict expected = fuzz::JudgeMonthDaySwitch(PluginConfig);
  try {
    const bool value = FollowMonthDayNumber();
    FUZZ_CHECK(expected.message.empty() && value == expected.value,
               "FollowMonthDayNumber read where it should fail with: " + expected.message);
  } catch (const nlohmann::json::type_error& e) {
    FUZZ_CHECK(e.what() == expected.message, std::string("unexpected failure: ") + e.what());
  }
}

void CheckParseError(const nlohmann::json::exception& e) {
  FUZZ_CHECK(fuzz::IsListedParseFailure(e), std::string("an unlisted failure: ") + e.what());
  FUZZ_CHECK(fuzz::SameSettings(DaySettings, DaySettingsRecord{}),
             "a failed parse changed the settings");
}

// A refusal of the nesting needs more open arrays and objects than the bound, written in the
// input, and leaves the settings as they were.
void CheckDepthRefusal(const std::uint8_t* data, std::size_t size, const std::string& message) {
  const auto opens =
      std::count_if(data, data + size, [](std::uint8_t c) { return c == '[' || c == '{'; });
  FUZZ_CHECK(message == "config.json nests arrays and objects deeper than " +
                            std::to_string(kMaxConfigDepth) + " levels",
             "an unlisted failure: " + message);
  FUZZ_CHECK(static_cast<std::size_t>(opens) > kMaxConfigDepth,
             "refused as too deep with " + std::to_string(opens) + " opening brackets");
  FUZZ_CHECK(fuzz::SameSettings(DaySettings, DaySettingsRecord{}),
             "a refused nesting changed the settings");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  std::string dir = (std::filesystem::temp_directory_path() / "horolane-fuzz-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) std::abort();
  host.SetCurrentDir(dir);
  config_path = testing_support::ConfigPathIn(dir);
  std::filesystem::create_directories(config_path.parent_path());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteConfig(data, size);
  // A fresh library's state, as every load starts from.
  PluginConfig = nullptr;
  DaySettings = {};
  try {
    ReadConfig();
  } catch (const nlohmann::json::type_error& e) {
    CheckSettingsAgainstDocument(e.what());
    return 0;
  } catch (const nlohmann::json::exception& e) {
    CheckParseError(e);
    return 0;
  } catch (const std::runtime_error& e) {
    CheckDepthRefusal(data, size, e.what());
    return 0;
  } catch (const std::exception& e) {
    FUZZ_CHECK(false, std::string("an unlisted failure: ") + e.what());
  }
  CheckSettingsAgainstDocument("");
  CheckOptionalSwitch();
  return 0;
}
