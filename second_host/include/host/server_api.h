#pragma once

// What the second host serves its plugins: the command registry, the utilities, the current
// directory, the log sinks and the address lookup.

#include "host/engine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/sinks/sink.h>

namespace ArkApi {

using ConsoleCallback = std::function<void(APlayerController*, FString*, bool)>;
using RconCallback = std::function<void(RCONClientConnection*, RCONPacket*, UWorld*)>;
using TimerCallback = std::function<void()>;
using ChatCallback = std::function<void(APlayerController*, FString*, int)>;
using TickCallback = std::function<void(float)>;

// Ids and callbacks are copied; removing an id that is not held returns false.
class ICommands {
 public:
  virtual ~ICommands() = default;

  virtual void AddChatCommand(const FString& id, const ChatCallback& callback) = 0;
  virtual void AddConsoleCommand(const FString& id, const ConsoleCallback& callback) = 0;
  virtual void AddRconCommand(const FString& id, const RconCallback& callback) = 0;
  virtual void AddOnTickCallback(const FString& id, const TickCallback& callback) = 0;
  virtual void AddOnTimerCallback(const FString& id, const TimerCallback& callback) = 0;

  virtual bool RemoveChatCommand(const FString& id) = 0;
  virtual bool RemoveConsoleCommand(const FString& id) = 0;
  virtual bool RemoveRconCommand(const FString& id) = 0;
  virtual bool RemoveOnTickCallback(const FString& id) = 0;
  virtual bool RemoveOnTimerCallback(const FString& id) = 0;
};

SECOND_HOST_API ICommands& GetCommands();

class IApiUtils {
 public:
  virtual ~IApiUtils() = default;

  // 1 while the server runs.
  virtual int GetStatus() const = 0;
  // Null while there is no world.
  virtual UWorld* GetWorld() = 0;
};

SECOND_HOST_API IApiUtils& GetApiUtils();

namespace Tools {
SECOND_HOST_API std::string GetCurrentDir();
}  // namespace Tools

}  // namespace ArkApi

using LogSinks = std::vector<std::shared_ptr<spdlog::sinks::sink>>;
SECOND_HOST_API LogSinks& GetLogSinks();

// A function's address by name, null when unknown; a field's address in `object`, 0 when
// unknown.
SECOND_HOST_API void* GetAddress(const char* name);
SECOND_HOST_API std::uint64_t GetAddress(const void* object, const char* name);
