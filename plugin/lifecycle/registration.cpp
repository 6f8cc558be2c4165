/*
 * Passes a row's handler to the host's registry, or withdraws its id, on the channel that the
 * handler's type selects. std::visit yields the stored function pointer, whose type picks a
 * Channel specialisation with the matching callback type and member-function pointers. Register
 * and Remove therefore reach the same channel for the same row.
 */
#include "lifecycle/registration.h"

#include "host/commands.h"

namespace {

// The registry's operations for the channel of each kind of handler.
template <typename Handler>
struct Channel;

// The primary template has no definition, so a handler kind without a specialisation fails to
// compile.
template <>
struct Channel<RegistrationRow::ConsoleHandler> {
  using Callback = ArkApi::ConsoleCallback;
  static constexpr auto kAdd = &ArkApi::ICommands::AddConsoleCommand;
  static constexpr auto kRemove = &ArkApi::ICommands::RemoveConsoleCommand;
};

template <>
struct Channel<RegistrationRow::RconHandler> {
  using Callback = ArkApi::RconCallback;
  static constexpr auto kAdd = &ArkApi::ICommands::AddRconCommand;
  static constexpr auto kRemove = &ArkApi::ICommands::RemoveRconCommand;
};

template <>
struct Channel<RegistrationRow::TimerHandler> {
  using Callback = ArkApi::TimerCallback;
  static constexpr auto kAdd = &ArkApi::ICommands::AddOnTimerCallback;
  static constexpr auto kRemove = &ArkApi::ICommands::RemoveOnTimerCallback;
};

}  // namespace

void Register(const RegistrationRow& row) {
  std::visit(
      [&row](auto handler) {
        using On = Channel<decltype(handler)>;
        ArkApi::ICommands& commands = ArkApi::GetCommands();
        const typename On::Callback callback(handler);
        const FString name(row.id);
        (commands.*On::kAdd)(name, callback);
      },
      row.handler);
}

void Remove(const RegistrationRow& row) {
  std::visit(
      [&row](auto handler) {
        using On = Channel<decltype(handler)>;
        ArkApi::ICommands& commands = ArkApi::GetCommands();
        // The two "day.set" rows share this id; only the handler's type keeps their removals
        // apart.
        const FString name(row.id);
        (commands.*On::kRemove)(name);
      },
      row.handler);
}
