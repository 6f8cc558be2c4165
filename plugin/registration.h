#pragma once

#include "host/game_types.h"

// One registration with the host: channel, id and handler. The rows of the plugin are in
// plugin/lifecycle.cpp.
struct RegistrationRow {
  enum class Channel { kConsole, kRcon, kTimer };
  using ConsoleHandler = void (*)(APlayerController*, FString*, bool);
  using RconHandler = void (*)(RCONClientConnection*, RCONPacket*, UWorld*);
  using TimerHandler = void (*)();

  Channel channel;
  const char* id;
  ConsoleHandler console = nullptr;
  RconHandler rcon = nullptr;
  TimerHandler timer = nullptr;
};

// Each call fetches the registry afresh and hands it a fresh id and a function object that
// holds only the handler's address; both are released when the call returns or raises, so
// the host keeps copies of its own.
void Register(const RegistrationRow& row);
// Unconditional: the host takes the removal of an id it does not hold.
void Remove(const RegistrationRow& row);
