/*
 * Adds or removes one row at the host's registry, with the row's channel field choosing the
 * operation. Register sends its three cases through Hand, which builds the callback and the id,
 * while Remove needs the id alone. The channel must match the handler pointer that is set, since
 * nothing here compares them.
 */
#include "plugin/registration.h"

#include "host/commands.h"

namespace {

template <typename Callback, typename Handler, typename Add>
void Hand(ArkApi::ICommands& commands, const char* id, Handler handler, Add add) {
  // A null handler converts to an empty std::function, which raises std::bad_function_call when
  // invoked.
  const Callback callback(handler);
  const FString name(id);
  (commands.*add)(name, callback);
}

}  // namespace

void Register(const RegistrationRow& row) {
  ArkApi::ICommands& commands = ArkApi::GetCommands();
  using Channel = RegistrationRow::Channel;
  switch (row.channel) {
    case Channel::kConsole:
      Hand<ArkApi::ConsoleCallback>(commands, row.id, row.console,
                                    &ArkApi::ICommands::AddConsoleCommand);
      break;
    case Channel::kRcon:
      Hand<ArkApi::RconCallback>(commands, row.id, row.rcon, &ArkApi::ICommands::AddRconCommand);
      break;
    case Channel::kTimer:
      Hand<ArkApi::TimerCallback>(commands, row.id, row.timer,
                                  &ArkApi::ICommands::AddOnTimerCallback);
      break;
  }
}

void Remove(const RegistrationRow& row) {
  ArkApi::ICommands& commands = ArkApi::GetCommands();
  const FString name(row.id);
  using Channel = RegistrationRow::Channel;
  switch (row.channel) {
    case Channel::kConsole:
      commands.RemoveConsoleCommand(name);
      break;
    case Channel::kRcon:
      commands.RemoveRconCommand(name);
      break;
    case Channel::kTimer:
      commands.RemoveOnTimerCallback(name);
      break;
  }
}
