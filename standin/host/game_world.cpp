/*
 * Models the game's world and its state as two zeroed blocks of raw memory, with fields at the
 * offsets a layout gives. The constructor checks those offsets before anything is allocated, and
 * the later reads and writes rely on that. The world block holds a pointer to the state block,
 * which a plugin follows through FieldAddress.
 */
#include "standin/game_world.h"

#include <cstring>
#include <stdexcept>

namespace standin {
namespace {

std::unique_ptr<std::max_align_t[]> ZeroedBlock(std::size_t bytes) {
  // Rounds up to whole units: with a 32-byte max_align_t, 40 bytes become 71 / 32 = 2 units.
  // make_unique zeroes them.
  const std::size_t units = (bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
  return std::make_unique<std::max_align_t[]>(units);
}

void CheckField(std::size_t offset, std::size_t size, std::size_t alignment, std::size_t block) {
  // A field may end exactly at the block's end: offset 8 and size 8 fit a block of 16.
  if (offset % alignment != 0 || offset + size > block) {
    throw std::invalid_argument("game layout: field misaligned or outside its object");
  }
}

}  // namespace

GameWorld::GameWorld(GameLayout layout) : layout_(layout) {
  CheckField(layout.game_state_offset, sizeof(void*), alignof(void*), layout.world_size);
  CheckField(layout.day_number_offset, sizeof(std::int32_t), alignof(std::int32_t),
             layout.game_state_size);
  world_block_ = ZeroedBlock(layout.world_size);
  state_block_ = ZeroedBlock(layout.game_state_size);
  void* state = state_block_.get();
  std::memcpy(reinterpret_cast<std::byte*>(world_block_.get()) + layout.game_state_offset, &state,
              sizeof state);
}

AShooterGameState* GameWorld::GameState() const {
  void* state = nullptr;
  std::memcpy(&state,
              reinterpret_cast<const std::byte*>(world_block_.get()) + layout_.game_state_offset,
              sizeof state);
  return static_cast<AShooterGameState*>(state);
}

// Clears only the pointer in the world. The state block stays allocated, so DayNumber and
// SetDayNumber still work.
void GameWorld::RemoveGameState() {
  void* none = nullptr;
  std::memcpy(reinterpret_cast<std::byte*>(world_block_.get()) + layout_.game_state_offset, &none,
              sizeof none);
}

std::int32_t* GameWorld::DayField() const {
  return reinterpret_cast<std::int32_t*>(reinterpret_cast<std::byte*>(state_block_.get()) +
                                         layout_.day_number_offset);
}

std::int32_t GameWorld::DayNumber() const { return *DayField(); }

void GameWorld::SetDayNumber(std::int32_t day) { *DayField() = day; }

void GameWorld::OnForcedUpdate(std::function<void(const ForcedUpdate&)> observer) {
  observer_ = std::move(observer);
}

// Adds the offset without checking the object, so the caller must pass one of the kind the name
// speaks of.
std::uint64_t GameWorld::FieldAddress(const void* object, std::string_view name) const {
  const auto base = reinterpret_cast<std::uint64_t>(object);
  if (name == "UWorld.GameState") return base + layout_.game_state_offset;
  if (name == "AShooterGameState.DayNumber") return base + layout_.day_number_offset;
  return 0;
}

void GameWorld::RecordForcedUpdate(AShooterGameState* state, bool a, bool b, bool c,
                                   std::string_view writer) {
  forced_updates_.push_back(
      {*reinterpret_cast<std::int32_t*>(FieldAddress(state, "AShooterGameState.DayNumber")),
       {a, b, c},
       std::string(writer.empty() ? kUnknownWriter : writer)});
  if (observer_) observer_(forced_updates_.back());
  // The update is recorded and observed before the throw, and the fault isn't cleared here, so
  // later updates fail too while it is set.
  if (update_fault_) throw std::runtime_error(*update_fault_);
}

}  // namespace standin
