/*
 * Finds game fields through the host's lookup, turning address 0 into null; GameStateOf reads the
 * pointer stored there, while DayNumberField returns the location itself.
 */
#include "day/game_state.h"

#include "host/address.h"

AShooterGameState* GameStateOf(UWorld* world) {
  if (world == nullptr) return nullptr;
  const std::uint64_t field = GetAddress(world, "UWorld.GameState");
  if (field == 0) return nullptr;
  return *reinterpret_cast<AShooterGameState**>(field);
}

std::int32_t* DayNumberField(AShooterGameState* state) {
  if (state == nullptr) return nullptr;
  return reinterpret_cast<std::int32_t*>(GetAddress(state, "AShooterGameState.DayNumber"));
}
