#include "day/set_day_number.h"

#include "day/game_state.h"
#include "host/address.h"

namespace {

using ForceNetUpdateFn = void (*)(AShooterGameState*, bool, bool, bool);

}  // namespace

// The store and the update go together: without either there is no write at all.
void SetDayNumber(UWorld* world, std::int32_t day) {
  AShooterGameState* state = GameStateOf(world);
  std::int32_t* day_number = DayNumberField(state);
  if (day_number == nullptr) return;
  void* update = GetAddress("AShooterGameState.ForceNetUpdate");
  if (update == nullptr) return;
  *day_number = day;
  reinterpret_cast<ForceNetUpdateFn>(update)(state, false, false, false);
}
