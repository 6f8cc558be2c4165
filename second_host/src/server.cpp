// The registry, the game and what the host serves its plugins.
#include "host/server_api.h"
#include "src/second_host.h"

#include <dlfcn.h>

#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <utility>

#include <spdlog/sinks/ostream_sink.h>

// The game's own layout, which plugins never see.
struct AShooterGameState {
  // Noon, if read as a fraction of a day. No function here advances it.
  float time_of_day = 0.5F;
  std::int32_t net_updates = 0;
  std::int32_t day_number = 1;
};

struct UWorld {
  std::int64_t frame = 0;
  AShooterGameState* game_state = nullptr;
};

namespace {

// Copies the id's characters into an owned key, so an entry doesn't depend on the caller's FString
// once the Add call has returned.
std::u16string Key(const FString& id) {
  return std::u16string(*id, static_cast<std::size_t>(id.Len()));
}

// A map holds an id at most once, so erase returns 0 or 1; false tells the caller that nothing was
// registered under the id.
template <typename Callback>
bool Erase(std::map<std::u16string, Callback>& held, const FString& id) {
  return held.erase(Key(id)) > 0;
}

// Each kind has its own map, so one id may be held as a chat and a console command at once. Adding
// an id again within a kind replaces its callback, and ids differ by case.
class Registry final : public ArkApi::ICommands {
 public:
  void AddChatCommand(const FString& id, const ArkApi::ChatCallback& c) override {
    chat[Key(id)] = c;
  }
  void AddConsoleCommand(const FString& id, const ArkApi::ConsoleCallback& c) override {
    console[Key(id)] = c;
  }
  void AddRconCommand(const FString& id, const ArkApi::RconCallback& c) override {
    rcon[Key(id)] = c;
  }
  void AddOnTickCallback(const FString& id, const ArkApi::TickCallback& c) override {
    tick[Key(id)] = c;
  }
  void AddOnTimerCallback(const FString& id, const ArkApi::TimerCallback& c) override {
    timer[Key(id)] = c;
  }

  bool RemoveChatCommand(const FString& id) override { return Erase(chat, id); }
  bool RemoveConsoleCommand(const FString& id) override { return Erase(console, id); }
  bool RemoveRconCommand(const FString& id) override { return Erase(rcon, id); }
  bool RemoveOnTickCallback(const FString& id) override { return Erase(tick, id); }
  bool RemoveOnTimerCallback(const FString& id) override { return Erase(timer, id); }

  std::map<std::u16string, ArkApi::ChatCallback> chat;
  std::map<std::u16string, ArkApi::ConsoleCallback> console;
  std::map<std::u16string, ArkApi::RconCallback> rcon;
  std::map<std::u16string, ArkApi::TickCallback> tick;
  std::map<std::u16string, ArkApi::TimerCallback> timer;
};

class ApiUtils final : public ArkApi::IApiUtils {
 public:
  int GetStatus() const override { return 1; }
  UWorld* GetWorld() override { return &world; }

  AShooterGameState game_state;
  // Points at the member above, which ties this object to its place: a copy's world would still
  // point at the original's game state.
  UWorld world{0, &game_state};
};

Registry registry;
ApiUtils utils;
std::string current_dir = ".";
LogSinks sinks{std::make_shared<spdlog::sinks::ostream_sink_mt>(std::cout)};
// Null while no plugin is loaded; plugin_path means something only after a first successful load.
void* plugin = nullptr;
std::string plugin_path;

// Three arguments beside the game state, as the game's function has them.
void ForceNetUpdate(AShooterGameState* state, bool /*dormant*/, bool /*relevant*/,
                    bool /*reliable*/) {
  ++state->net_updates;
}

}  // namespace

ArkApi::ICommands& ArkApi::GetCommands() { return registry; }
ArkApi::IApiUtils& ArkApi::GetApiUtils() { return utils; }
std::string ArkApi::Tools::GetCurrentDir() { return current_dir; }
LogSinks& GetLogSinks() { return sinks; }

// The address loses its type on the way out, so the caller must cast it back to the exact
// four-parameter signature before calling. Unknown names give null.
void* GetAddress(const char* name) {
  if (std::strcmp(name, "AShooterGameState.ForceNetUpdate") == 0) {
    return reinterpret_cast<void*>(&ForceNetUpdate);
  }
  return nullptr;
}

// Gives the address of a field, not its value: for UWorld.GameState the caller reads a pointer
// from it. An object other than this host's own, or an unknown name, gives 0.
std::uint64_t GetAddress(const void* object, const char* name) {
  if (object == &utils.world && std::strcmp(name, "UWorld.GameState") == 0) {
    return reinterpret_cast<std::uint64_t>(&utils.world.game_state);
  }
  if (object == &utils.game_state && std::strcmp(name, "AShooterGameState.DayNumber") == 0) {
    return reinterpret_cast<std::uint64_t>(&utils.game_state.day_number);
  }
  return 0;
}

std::optional<platform::AttachFailure> second_host::LoadPlugin(const std::string& path) {
  // Discards a report left from an earlier attach or detach, which would otherwise be taken for a
  // failure of this load.
  TakeAttachFailure();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return platform::AttachFailure{dlerror(), "dlopen"};
  // The library's initialisers have run inside dlopen, so their report is in by now. The library
  // is mapped even when they failed, so it's closed here and the plugin variables stay as they
  // were.
  if (auto failure = TakeAttachFailure()) {
    dlclose(handle);
    return failure;
  }
  plugin = handle;
  plugin_path = path;
  return std::nullopt;
}

bool second_host::UnloadPlugin() {
  if (plugin == nullptr) return true;
  // The handle is cleared before dlclose runs the library's finalisers, so a further call finds
  // nothing to unload.
  dlclose(std::exchange(plugin, nullptr));
  // Still mapped, a reload would find the static objects of this load.
  void* still_there = dlopen(plugin_path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD gives a handle only for a library still mapped, and that handle counts as a
  // reference, so it's closed again before reporting false.
  if (still_there == nullptr) return true;
  dlclose(still_there);
  return false;
}

// Matches the text before the first space exactly, case included, but hands over the whole line:
// "day 5" looks up "day" and passes "day 5". Without a space, find gives npos and the whole line
// is the word.
bool second_host::RunConsole(std::u16string_view line) {
  const std::u16string word(line.substr(0, line.find(u' ')));
  const auto command = registry.console.find(word);
  if (command == registry.console.end()) return false;
  FString text(line.data(), static_cast<std::int32_t>(line.size()));
  command->second(nullptr, &text, false);
  return true;
}

void second_host::FireTimers() {
  // Runs in the order of the ids, as the map sorts them, not in order of registration.
  for (const auto& [id, callback] : registry.timer) callback();
}

std::size_t second_host::Registrations() {
  return registry.chat.size() + registry.console.size() + registry.rcon.size() +
         registry.tick.size() + registry.timer.size();
}

void second_host::SetCurrentDir(std::string dir) { current_dir = std::move(dir); }
std::int32_t second_host::DayNumber() { return utils.game_state.day_number; }
int second_host::ForcedUpdates() { return utils.game_state.net_updates; }
