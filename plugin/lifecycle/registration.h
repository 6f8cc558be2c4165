#pragma once

#include "host/game_types.h"

#include <variant>

// One registration with the host: an id and a handler, whose kind is the channel it is
// registered on. The rows of the plugin are in lifecycle/lifecycle.cpp.
struct RegistrationRow {
  using ConsoleHandler = void (*)(APlayerController*, FString*, bool);
  using RconHandler = void (*)(RCONClientConnection*, RCONPacket*, UWorld*);
  using TimerHandler = void (*)();
  using Handler = std::variant<ConsoleHandler, RconHandler, TimerHandler>;

  const char* id;
  Handler handler;
};

// Each call fetches the registry afresh and hands it a fresh id and a function object that
// holds only the handler's address; both are released when the call returns or raises, so
// the host keeps copies of its own.
void Register(const RegistrationRow& row);
// Unconditional: the host takes the removal of an id it does not hold.
void Remove(const RegistrationRow& row);
