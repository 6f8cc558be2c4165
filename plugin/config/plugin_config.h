#pragma once

#include <nlohmann/json.hpp>

// The parsed configuration document, null until ReadConfig and kept for the library's life.
extern nlohmann::json PluginConfig;

// Reads the file below the current directory (horolane/config_file.h) into PluginConfig and
// its six settings into DaySettings, in file order; a failure leaves the settings read before
// it.
// Raises std::runtime_error "Can't open config.json" or the JSON library's own errors.
void ReadConfig();

// The optional "FollowMonthDayNumber" switch; false when absent, a type error when it is not
// a boolean.
bool FollowMonthDayNumber();
