#pragma once

#include "host/export.h"
#include "host/fstring.h"
#include "host/game_types.h"

#include <functional>

namespace ArkApi {

using ConsoleCallback = std::function<void(APlayerController*, FString*, bool)>;
using RconCallback = std::function<void(RCONClientConnection*, RCONPacket*, UWorld*)>;
using TimerCallback = std::function<void()>;

// The host's command registry. Ids and callbacks are the caller's temporaries: the host
// keeps copies of its own. Removing an id that is not held does nothing.
class ICommands {
 public:
  virtual ~ICommands() = default;

  virtual void AddConsoleCommand(const FString& id, const ConsoleCallback& callback) = 0;
  virtual void AddRconCommand(const FString& id, const RconCallback& callback) = 0;
  virtual void AddOnTimerCallback(const FString& id, const TimerCallback& callback) = 0;

  virtual bool RemoveConsoleCommand(const FString& id) = 0;
  virtual bool RemoveRconCommand(const FString& id) = 0;
  virtual bool RemoveOnTimerCallback(const FString& id) = 0;
};

HOST_API ICommands& GetCommands();

}  // namespace ArkApi
