#pragma once

#include "host/log_sinks.h"
#include "standin/command_registry.h"
#include "standin/game_allocator.h"
#include "standin/game_world.h"
#include "standin/listeners.h"
#include "standin/plugin_loader.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <spdlog/logger.h>

namespace standin {

// The name of the host's own logger, as the plugin and the log's readers see it.
inline constexpr const char* kHostLoggerName = "ArkApi";

// The stand-in for everything around the plugin: what the plugin reaches through the host's
// functions, and the control surface of the process that embeds it (the development server,
// a test, a benchmark, a fuzz target), which owns it. A real server has one host, and the
// functions the plugin imports take no host to name it: they serve the host that is alive.
// Hence at most one lives at a time (a second one throws std::logic_error), and a test that
// wants a fresh host ends the old one first. Everything runs on the game thread.
class Host {
 public:
  // A freshly started host: no plugin, an empty registry, a world with `layout`, a logger over
  // `sinks` (none: nothing is logged).
  explicit Host(GameLayout layout = {}, LogSinks sinks = {});
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  // Unloads the plugin while its imports still find this host.
  ~Host();

  // Plugin. A load clears the registry's record of calls first.
  LoadOutcome LoadPlugin(const std::string& path);
  // Whether the library at `path` may be loaded, looked at without mapping it: the loader's
  // Prepare, whose copy the next LoadPlugin of `path` then takes.
  std::string PreparePlugin(const std::string& path) { return loader_.Prepare(path); }
  void UnloadPlugin();
  bool PluginLoaded() const { return loader_.IsLoaded(); }
  const std::string& PluginPath() const { return loader_.Path(); }
  // Whether the library of the last load is still in the process, loaded or not.
  bool PluginMapped() const { return loader_.LastLibraryMapped(); }
  // Why the loaded plugin's clock does not follow the host's clock; empty when it does.
  const std::string& PluginClockUnfollowed() const { return loader_.ClockUnfollowed(); }

  // Commands as the server's console and RCON deliver them; false when no command matched.
  bool RunConsole(std::u16string_view line);
  bool RunRcon(std::u16string_view body);
  void FireTimers() { registry_.FireTimers(); }

  CommandRegistry& Registry() { return registry_; }
  GameWorld& Game() { return *game_; }
  GameAllocator& Allocator() { return allocator_; }

  // The server's current directory, as GetCurrentDir returns it.
  void SetCurrentDir(std::string dir) { current_dir_ = std::move(dir); }
  const std::string& CurrentDir() const { return current_dir_; }

  // How often the plugin asked for the current world.
  std::uint64_t WorldQueries() const { return world_queries_; }
  void CountWorldQuery() {
    ++world_queries_;
    query_listeners_.Notify(registry_.Caller());
  }
  // `listener` is told of every current-world query with the caller it came from
  // (Registry().Caller()), or of every registry call after the host has logged it, until the
  // Subscription returned goes. Every action of a policy asks for the world, so these show
  // when each acts. Any number may listen, each told in the order they subscribed.
  Subscription OnWorldQuery(std::function<void(const std::string& caller)> listener) {
    return query_listeners_.Add(std::move(listener));
  }
  Subscription OnRegistryCall(std::function<void(const RegistryCall&)> listener) {
    return call_listeners_.Add(std::move(listener));
  }

  LogSinks& Sinks() { return sinks_; }
  spdlog::logger& Log() { return *logger_; }

  // `listener` is told of every forced update after the host has logged it, until the
  // Subscription returned goes.
  Subscription OnForcedUpdate(std::function<void(const ForcedUpdate&)> listener) {
    return update_listeners_.Add(std::move(listener));
  }

 private:
  GameAllocator allocator_;
  CommandRegistry registry_;
  std::unique_ptr<GameWorld> game_;
  std::string current_dir_ = ".";
  LogSinks sinks_;
  std::uint64_t world_queries_ = 0;
  std::shared_ptr<spdlog::logger> logger_;
  Listeners<const ForcedUpdate&> update_listeners_;
  Listeners<const std::string&> query_listeners_;
  Listeners<const RegistryCall&> call_listeners_;
  PluginLoader loader_;
};

}  // namespace standin
