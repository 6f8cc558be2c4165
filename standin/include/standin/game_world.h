#pragma once

#include "host/game_types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// Where the fields the plugin reaches sit inside the host's own objects. Tests move them to
// prove that the plugin assumes no layout.
struct GameLayout {
  std::size_t world_size = 64;
  std::size_t game_state_offset = 24;  // pointer-aligned
  std::size_t game_state_size = 256;
  std::size_t day_number_offset = 132;  // 4-byte aligned
};

struct ForcedUpdate {
  std::int32_t day_number;  // what the game state held when the update was requested
  bool arguments[3];
  std::string writer;  // whom the host was calling the plugin for: a timer id, console, rcon
};

// The writer of an update requested outside any call of the host's.
inline constexpr const char* kUnknownWriter = "unknown";

// The world, its game state and the functions and fields the host lets the plugin find.
class GameWorld {
 public:
  explicit GameWorld(GameLayout layout = {});

  UWorld* World() const { return world_present_ ? world() : nullptr; }
  AShooterGameState* GameState() const;

  // Takes the world away (the server between maps) or only its game state.
  void RemoveWorld() { world_present_ = false; }
  void RestoreWorld() { world_present_ = true; }
  void RemoveGameState();

  std::int32_t DayNumber() const;
  // The game's own write, without a forced update.
  void SetDayNumber(std::int32_t day);

  const std::vector<ForcedUpdate>& ForcedUpdates() const { return forced_updates_; }
  void ClearForcedUpdates() { forced_updates_.clear(); }
  void OnForcedUpdate(std::function<void(const ForcedUpdate&)> observer);

  // From now on ForceNetUpdate raises std::runtime_error(message), after recording the
  // update; nullopt makes it succeed again.
  void FailForcedUpdates(std::optional<std::string> message) { update_fault_ = std::move(message); }

  // Field addresses by name; 0 for an unknown name.
  std::uint64_t FieldAddress(const void* object, std::string_view name) const;
  // Called by the game state's ForceNetUpdate, on behalf of `writer` (empty: unknown).
  void RecordForcedUpdate(AShooterGameState* state, bool a, bool b, bool c,
                          std::string_view writer);

 private:
  UWorld* world() const { return reinterpret_cast<UWorld*>(world_block_.get()); }
  std::int32_t* DayField() const;

  GameLayout layout_;
  std::unique_ptr<std::max_align_t[]> world_block_;
  std::unique_ptr<std::max_align_t[]> state_block_;
  bool world_present_ = true;
  std::vector<ForcedUpdate> forced_updates_;
  std::function<void(const ForcedUpdate&)> observer_;
  std::optional<std::string> update_fault_;
};

}  // namespace standin
