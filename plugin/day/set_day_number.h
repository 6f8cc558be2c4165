#pragma once

#include "host/game_types.h"

#include <cstdint>

// Stores `day` in the game state of `world` and requests the game state's forced network
// update, even when the field already holds it. Without a world, a game state or the update
// function nothing happens.
void SetDayNumber(UWorld* world, std::int32_t day);
