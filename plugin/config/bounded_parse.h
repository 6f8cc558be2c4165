#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <istream>

// How deep arrays and objects may nest in config.json. The settings lie one level down; a
// file nested far deeper is a fault (a file of nothing but '['), and parsing it whole would
// cost the game's process memory and time in proportion before it failed.
inline constexpr std::size_t kMaxConfigDepth = 64;

// Extracts one JSON value from `in` into `document` as stream extraction does (not strictly:
// what follows the value is not read; the byte-order mark skipped; the library's own errors),
// but raises std::runtime_error "config.json nests arrays and objects deeper than 64 levels"
// as soon as the parse goes deeper than kMaxConfigDepth.
void ParseBounded(std::istream& in, nlohmann::json& document);
