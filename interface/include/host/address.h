#pragma once

#include "host/export.h"

#include <cstdint>
#include <string_view>

// Function addresses by name ("AShooterGameState.ForceNetUpdate", "FMemory.Malloc", ...).
// Null when the host knows no such name.
HOST_API void* GetAddress(std::string_view name);

// The address of a field of `object` by name ("UWorld.GameState", ...); 0 when unknown.
HOST_API std::uint64_t GetAddress(const void* object, std::string_view name);
