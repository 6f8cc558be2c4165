#pragma once

#include "host/game_types.h"

#include <cstdint>

// The game state's fields, reached through the host's address lookup at every use. Each is
// null when the world, or its game state, is missing.
AShooterGameState* GameStateOf(UWorld* world);
std::int32_t* DayNumberField(AShooterGameState* state);
