#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>

// A number setting as a signed 32-bit day number: booleans give 1 and 0, integers keep their
// low 32 bits, floating-point values are truncated toward zero, with -2147483648 for a
// truncation outside the 32-bit range. Other kinds raise the library's type error 302.
std::int32_t NarrowToDayNumber(const nlohmann::json& value);
