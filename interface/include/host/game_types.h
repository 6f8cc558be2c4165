#pragma once

#include "host/fstring.h"

#include <cstdint>

// The game's objects are opaque to the plugin: it reaches their fields and functions only
// through GetAddress, so nothing here may describe their layout.
struct UWorld;
struct AShooterGameState;
struct APlayerController;
struct RCONClientConnection;

// The plugin reads only Body; the header fields come first, as on the wire.
struct RCONPacket {
  std::int32_t Length = 0;
  std::int32_t Id = 0;
  std::int32_t Type = 0;
  FString Body;
};
