#pragma once

#include "host/game_types.h"

// "day.set N": stores N in the game state. Only the second space-separated piece counts; no
// reply is sent on any path.
void OnDaySetConsole(APlayerController* player, FString* command, bool from_cheat_manager);
void OnDaySetRcon(RCONClientConnection* connection, RCONPacket* packet, UWorld* world);
