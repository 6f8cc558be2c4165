#pragma once

#include "host/commands.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

enum class Channel { kConsole, kRcon, kTimer };
enum class RegistryOperation { kRegister, kRemove };

const char* ChannelName(Channel channel);

// One call the plugin made on the registry, as the host received it.
struct RegistryCall {
  RegistryOperation operation;
  Channel channel;
  std::string id;            // the id's text, as UTF-8
  std::int32_t fstring_num;  // the FString's count, NUL included

  bool operator==(const RegistryCall&) const = default;
};

// The host's command registry: copies of every id and callback, and a record of every call.
class CommandRegistry final : public ArkApi::ICommands {
 public:
  void AddConsoleCommand(const FString& id, const ArkApi::ConsoleCallback& callback) override;
  void AddRconCommand(const FString& id, const ArkApi::RconCallback& callback) override;
  void AddOnTimerCallback(const FString& id, const ArkApi::TimerCallback& callback) override;
  bool RemoveConsoleCommand(const FString& id) override;
  bool RemoveRconCommand(const FString& id) override;
  bool RemoveOnTimerCallback(const FString& id) override;

  // The first word of `line` picks the console command (ASCII case-insensitively), which
  // gets the whole line. False when no command matches.
  bool DispatchConsole(std::u16string_view line, UWorld* world);
  // The same for an RCON packet body.
  bool DispatchRcon(std::u16string_view body, UWorld* world);
  // Hands `text` to the command held under `id` whatever its first word, as a host whose
  // matching differs would. False when the id is not held.
  bool InvokeConsole(std::u16string_view id, std::u16string_view text);
  bool InvokeRcon(std::u16string_view id, std::u16string_view body, UWorld* world);
  // A copy of the timer callback held under `id`; empty when none is.
  ArkApi::TimerCallback TimerCallbackOf(std::u16string_view id) const;
  // Runs every timer callback once, in the order of registration. A callback that adds or
  // removes timers changes the next firing, not this one. Copies of the callbacks are made
  // only when the list has changed since the last firing, not at every tick.
  //
  // Inline, as the game loop fires at every tick: an unchanged list is walked here, and a
  // callback that is a plain function is called directly rather than through its function
  // object.
  void FireTimers() {
    if (firing_state_ != kIdle) [[unlikely]] {
      return FireChangedTimers();
    }
    const Firing firing(*this);
    // One scope for the firing, the caller named anew for each timer: nothing runs between two
    // of them that could ask.
    const CallerScope caller(caller_);
    for (const Due& timer : due_) {
      caller_ = &timer.id;
      timer.Fire();
    }
  }
  // Whom the host is calling the plugin for: the id of the timer callback being fired, or
  // "console" or "rcon" while a command runs; empty between calls. What the plugin writes
  // meanwhile is put to its account.
  const std::string& Caller() const;

  // The ids held on a channel, in the order of registration.
  std::vector<std::string> Held(Channel channel) const;
  // The calls since the record was last cleared; the host clears it at each plugin load.
  const std::vector<RegistryCall>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  // Drops every registration: the state of a host that has just started.
  void Clear();
  // The next call of `operation` on `channel` is recorded and then raises
  // std::runtime_error(message), as a failing host would: a registration is not kept, a
  // removal has taken effect (the host must not keep a callback of a library that goes).
  void FailNext(RegistryOperation operation, Channel channel, std::string message);
  // Told of every call as it is made.
  void OnCall(std::function<void(const RegistryCall&)> observer) {
    observer_ = std::move(observer);
  }

 private:
  template <typename C>
  struct Entry {
    using Callback = C;
    std::u16string id;
    Callback callback;
    std::string name;  // the id as UTF-8, made once: a timer's is its caller name at every tick
  };

  // A timer as a firing runs it: copies, so that a callback may change the list it came from.
  struct Due {
    std::string id;
    ArkApi::TimerCallback callback;
    void (*plain)();  // the callback's own function when it is one, else null

    void Fire() const {
      if (plain != nullptr) return plain();
      callback();
    }
  };

  // The caller for the length of one call into the plugin, put back also when the call raises.
  // It names a string that outlives the call: a timer's held id, or a channel's name.
  class CallerScope {
   public:
    CallerScope(const std::string*& current, const std::string& caller)
        : current_(current), saved_(std::exchange(current, &caller)) {}
    // The caller as it is, to be named by the scope's owner.
    explicit CallerScope(const std::string*& current) : current_(current), saved_(current) {}
    CallerScope(const CallerScope&) = delete;
    CallerScope& operator=(const CallerScope&) = delete;
    ~CallerScope() { current_ = saved_; }

   private:
    const std::string*& current_;
    const std::string* saved_;
  };

  // Where the firing stands, in one byte, so that a tick asks once whether it may walk the held
  // copies, and once at its end whether a callback changed anything.
  enum FiringState : std::uint8_t {
    kIdle = 0,    // the copies are current, and no firing is under way
    kFiring = 1,  // a firing is under way, whether or not one nested in it is too
    kStale = 2,   // the list has changed since the copies were made
  };

  // The outer firing, begun when idle: every firing nested in it ends before it does. At its end
  // it lets go of copies that a change has made stale.
  class Firing {
   public:
    explicit Firing(CommandRegistry& registry) : registry_(registry) {
      registry_.firing_state_ = kFiring;
    }
    Firing(const Firing&) = delete;
    Firing& operator=(const Firing&) = delete;
    ~Firing() {
      if (registry_.firing_state_ == kFiring) [[likely]] {
        registry_.firing_state_ = kIdle;
      } else {
        registry_.DropStaleTimers();
      }
    }

   private:
    CommandRegistry& registry_;
  };

  // Out of line: a firing from inside a callback, or the first since the list changed.
  void FireChangedTimers();
  // At the end of a firing whose copies went stale.
  void DropStaleTimers();

  void Record(RegistryOperation operation, Channel channel, const FString& id);
  void RaiseIfFailing(RegistryOperation operation, Channel channel);
  std::vector<Due> CopyTimers() const;
  void TimersChanged();

  std::vector<Entry<ArkApi::ConsoleCallback>> console_;
  std::vector<Entry<ArkApi::RconCallback>> rcon_;
  std::vector<Entry<ArkApi::TimerCallback>> timers_;
  std::vector<RegistryCall> calls_;
  // The timers as the last firing ran them, while the list is unchanged since.
  std::vector<Due> due_;
  std::uint8_t firing_state_ = kStale;  // none made yet
  const std::string* caller_ = nullptr;
  std::function<void(const RegistryCall&)> observer_;
  struct Fault {
    RegistryOperation operation;
    Channel channel;
    std::string message;
  };
  std::optional<Fault> fault_;
};

}  // namespace standin
