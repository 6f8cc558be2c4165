/*
 * Records, keeps and runs the commands and timers a plugin registers. Each add or remove is first
 * logged and shown to the observer, and may then raise a fault planned with FailNext. Dispatching
 * finds a command by the first word of a line, invoking by its exact id; both run a copy of the
 * callback while Caller() names the channel. Timers fire from copies in due_, which are remade
 * after the list has changed, with firing_state_ telling whether they are stale or being walked.
 * Nothing here takes a lock.
 */
#include "standin/command_registry.h"

#include "standin/text.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace standin {
namespace {

// Returns static strings because the caller is held by pointer, so the name must outlive the scope
// that sets it.
const std::string& CallerName(Channel channel) {
  static const std::string console = ChannelName(Channel::kConsole);
  static const std::string rcon = ChannelName(Channel::kRcon);
  return channel == Channel::kConsole ? console : rcon;
}

// Removes every entry with the id, as adding doesn't check for duplicates. The comparison is
// exact, unlike the one in FindCommand.
template <typename Entries>
bool RemoveId(Entries& entries, std::u16string_view id) {
  const auto removed = std::erase_if(entries, [&](const auto& entry) { return entry.id == id; });
  return removed > 0;
}

// The earliest registration wins among duplicates; an empty callback means that none matched.
template <typename Entries>
auto FindId(const Entries& entries, std::u16string_view id) ->
    typename Entries::value_type::Callback {
  for (const auto& entry : entries) {
    if (entry.id == id) return entry.callback;
  }
  return {};
}

template <typename Entries>
std::vector<std::string> Ids(const Entries& entries) {
  std::vector<std::string> ids;
  for (const auto& entry : entries) ids.push_back(entry.name);
  return ids;
}

// A copy of the matching callback, so that a callback may change the registry it came from.
template <typename Entries>
auto FindCommand(const Entries& entries, std::u16string_view text) ->
    typename Entries::value_type::Callback {
  const std::u16string_view word = FirstWord(text);
  for (const auto& entry : entries) {
    // ASCII case is ignored, so "SETDAY 5" reaches "setday". The check for an empty word keeps a
    // blank line from matching an entry whose id is empty.
    if (!word.empty() && EqualsIgnoringAsciiCase(entry.id, word)) return entry.callback;
  }
  return {};
}

}  // namespace

const char* ChannelName(Channel channel) {
  switch (channel) {
    case Channel::kConsole:
      return "console";
    case Channel::kRcon:
      return "rcon";
    case Channel::kTimer:
      return "timer";
  }
  return "?";
}

// Runs before the call takes effect, so a call that then fails is in the record too. The observer
// sees the stored entry.
void CommandRegistry::Record(RegistryOperation operation, Channel channel, const FString& id) {
  calls_.push_back({operation, channel, ToUtf8(TextOf(id)), id.Num()});
  if (observer_) observer_(calls_.back());
}

void CommandRegistry::RaiseIfFailing(RegistryOperation operation, Channel channel) {
  if (fault_ && fault_->operation == operation && fault_->channel == channel) {
    // The message is moved out before the reset destroys it, and the reset comes before the throw,
    // so a fault strikes once and the next such call succeeds.
    const std::string message = std::move(fault_->message);
    fault_.reset();
    throw std::runtime_error(message);
  }
}

void CommandRegistry::AddConsoleCommand(const FString& id,
                                        const ArkApi::ConsoleCallback& callback) {
  Record(RegistryOperation::kRegister, Channel::kConsole, id);
  // Raised before the entry is stored: a registration that fails leaves nothing behind. Removals
  // do the reverse and raise only once the entry is gone.
  RaiseIfFailing(RegistryOperation::kRegister, Channel::kConsole);
  console_.push_back({std::u16string(TextOf(id)), callback, ToUtf8(TextOf(id))});
}

void CommandRegistry::AddRconCommand(const FString& id, const ArkApi::RconCallback& callback) {
  Record(RegistryOperation::kRegister, Channel::kRcon, id);
  RaiseIfFailing(RegistryOperation::kRegister, Channel::kRcon);
  rcon_.push_back({std::u16string(TextOf(id)), callback, ToUtf8(TextOf(id))});
}

void CommandRegistry::AddOnTimerCallback(const FString& id, const ArkApi::TimerCallback& callback) {
  Record(RegistryOperation::kRegister, Channel::kTimer, id);
  RaiseIfFailing(RegistryOperation::kRegister, Channel::kTimer);
  timers_.push_back({std::u16string(TextOf(id)), callback, ToUtf8(TextOf(id))});
  TimersChanged();
}

bool CommandRegistry::RemoveConsoleCommand(const FString& id) {
  Record(RegistryOperation::kRemove, Channel::kConsole, id);
  const bool removed = RemoveId(console_, TextOf(id));
  RaiseIfFailing(RegistryOperation::kRemove, Channel::kConsole);
  return removed;
}

bool CommandRegistry::RemoveRconCommand(const FString& id) {
  Record(RegistryOperation::kRemove, Channel::kRcon, id);
  const bool removed = RemoveId(rcon_, TextOf(id));
  RaiseIfFailing(RegistryOperation::kRemove, Channel::kRcon);
  return removed;
}

bool CommandRegistry::RemoveOnTimerCallback(const FString& id) {
  Record(RegistryOperation::kRemove, Channel::kTimer, id);
  const bool removed = RemoveId(timers_, TextOf(id));
  // Must come before the fault is raised, or a throw would skip it and leave copies of the removed
  // callback in due_.
  TimersChanged();
  RaiseIfFailing(RegistryOperation::kRemove, Channel::kTimer);
  return removed;
}

namespace {

bool CallConsole(const ArkApi::ConsoleCallback& callback, std::u16string_view line) {
  if (!callback) return false;
  FString text = MakeFString(line);
  callback(nullptr, &text, false);
  return true;
}

bool CallRcon(const ArkApi::RconCallback& callback, std::u16string_view body, UWorld* world) {
  if (!callback) return false;
  RCONPacket packet;
  packet.Type = 2;  // SERVERDATA_EXECCOMMAND
  packet.Body = MakeFString(body);
  // Ten stands for the id and type, four bytes each, and two closing zero bytes, as in the Source
  // RCON protocol: an eight-character ASCII body gives 18.
  packet.Length = static_cast<std::int32_t>(10 + body.size());
  callback(nullptr, &packet, world);
  return true;
}

}  // namespace

// Only one fault is pending at a time: a second call replaces the first. It waits through calls
// that don't match until one does, or until Clear.
void CommandRegistry::FailNext(RegistryOperation operation, Channel channel, std::string message) {
  fault_ = Fault{operation, channel, std::move(message)};
}

bool CommandRegistry::DispatchConsole(std::u16string_view line, UWorld* /*world*/) {
  const CallerScope caller(caller_, CallerName(Channel::kConsole));
  return CallConsole(FindCommand(console_, line), line);
}

bool CommandRegistry::DispatchRcon(std::u16string_view body, UWorld* world) {
  const CallerScope caller(caller_, CallerName(Channel::kRcon));
  return CallRcon(FindCommand(rcon_, body), body, world);
}

// The text is passed as given and need not begin with the id, which lets a callback see a line
// that dispatching would not route to it.
bool CommandRegistry::InvokeConsole(std::u16string_view id, std::u16string_view text) {
  const CallerScope caller(caller_, CallerName(Channel::kConsole));
  return CallConsole(FindId(console_, id), text);
}

bool CommandRegistry::InvokeRcon(std::u16string_view id, std::u16string_view body, UWorld* world) {
  const CallerScope caller(caller_, CallerName(Channel::kRcon));
  return CallRcon(FindId(rcon_, id), body, world);
}

ArkApi::TimerCallback CommandRegistry::TimerCallbackOf(std::u16string_view id) const {
  return FindId(timers_, id);
}

const std::string& CommandRegistry::Caller() const {
  // Static, so that a reference can be returned when no callback is running.
  static const std::string nobody;
  return caller_ != nullptr ? *caller_ : nobody;
}

std::vector<CommandRegistry::Due> CommandRegistry::CopyTimers() const {
  std::vector<Due> due;
  due.reserve(timers_.size());
  for (const auto& entry : timers_) {
    // target gives a pointer only when the callback wraps a plain function pointer; for a lambda
    // or other callable it's null, and so is the copied pointer.
    void (*const* plain)() = entry.callback.template target<void (*)()>();
    due.push_back({entry.name, entry.callback, plain != nullptr ? *plain : nullptr});
  }
  return due;
}

// The copies of a list that has changed go at once: the library whose callbacks they are may
// be unloaded next, and with it the code that destroys them.
void CommandRegistry::TimersChanged() {
  firing_state_ |= kStale;
  // While a firing walks due_, clearing would destroy the callback being run, so then only the
  // stale mark is left.
  if ((firing_state_ & kFiring) == 0) due_.clear();
}

void CommandRegistry::DropStaleTimers() {
  // Assigned, not or-ed, so the firing mark goes too: this is right only once the walk over due_
  // has ended.
  firing_state_ = kStale;
  due_.clear();
}

void CommandRegistry::FireChangedTimers() {
  if ((firing_state_ & kFiring) != 0) {
    // Fired from inside a callback: the outer firing still walks the held copies.
    const std::vector<Due> due = CopyTimers();
    for (const Due& timer : due) {
      const CallerScope caller(caller_, timer.id);
      timer.Fire();
    }
    return;
  }
  // The copies are fresh and the state idle before FireTimers is called, so it starts from a list
  // that matches timers_.
  due_ = CopyTimers();
  firing_state_ = kIdle;
  FireTimers();
}

std::vector<std::string> CommandRegistry::Held(Channel channel) const {
  switch (channel) {
    case Channel::kConsole:
      return Ids(console_);
    case Channel::kRcon:
      return Ids(rcon_);
    case Channel::kTimer:
      return Ids(timers_);
  }
  return {};
}

void CommandRegistry::Clear() {
  console_.clear();
  rcon_.clear();
  timers_.clear();
  // Called after the list is emptied, so the held copies go as well. The observer stays in place.
  TimersChanged();
  calls_.clear();
  fault_.reset();
}

}  // namespace standin
