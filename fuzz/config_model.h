#pragma once

#include "config/day_settings.h"

#include <nlohmann/json.hpp>

#include <string>

// What the configuration reading must make of a document, worked out here on its own from the
// rules of the file format, to be held against what the plugin's reading did.
namespace fuzz {

struct SettingsVerdict {
  DaySettingsRecord settings;    // the fields read before the first failing key
  std::string expected_message;  // the failure's full message; empty when every key reads
};

// `document` as the reading leaves it: a missing key that failed has become a null member.
SettingsVerdict JudgeSettings(const nlohmann::json& document);

struct SwitchVerdict {
  bool value = false;
  std::string message;  // the failure's full message; empty when the switch reads
};

SwitchVerdict JudgeMonthDaySwitch(const nlohmann::json& document);

// Parse error 101 or number overflow 406, with the texts the reading documents.
bool IsListedParseFailure(const nlohmann::json::exception& failure);

bool SameSettings(const DaySettingsRecord& a, const DaySettingsRecord& b);

}  // namespace fuzz
