#include "day/day_set_command.h"

#include "day/set_day_number.h"
#include "host/api_utils.h"
#include "platform/crt.h"

namespace {

void RunDaySet(const FString* text) {
  UWorld* world = ArkApi::GetApiUtils().GetWorld();
  // The pieces go back to the game's allocator when the array goes, also on an exception.
  TArray<FString> pieces;
  if (text != nullptr) text->ParseIntoArray(pieces);
  if (pieces.Num() < 2) return;
  SetDayNumber(world, _wtoi(*pieces[1]));
}

}  // namespace

void OnDaySetConsole(APlayerController* /*player*/, FString* command, bool /*from_cheat_manager*/) {
  RunDaySet(command);
}

// The host's world is not used: both channels take the current world from the utilities.
void OnDaySetRcon(RCONClientConnection* /*connection*/, RCONPacket* packet, UWorld* /*world*/) {
  RunDaySet(packet != nullptr ? &packet->Body : nullptr);
}
