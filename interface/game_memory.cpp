#include "host/game_memory.h"

#include "host/address.h"

#include <cstdint>
#include <new>

namespace {

using MallocFn = void* (*)(std::size_t, std::uint32_t);
using ReallocFn = void* (*)(void*, std::size_t);
using FreeFn = void (*)(void*);

template <typename Fn>
Fn Lookup(std::string_view name) {
  void* address = GetAddress(name);
  if (address == nullptr) throw std::bad_alloc();
  return reinterpret_cast<Fn>(address);
}

}  // namespace

namespace FMemory {

void* Malloc(std::size_t bytes) {
  void* block = Lookup<MallocFn>("FMemory.Malloc")(bytes, 0);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* Realloc(void* block, std::size_t bytes) {
  void* moved = Lookup<ReallocFn>("FMemory.Realloc")(block, bytes);
  if (moved == nullptr && bytes != 0) throw std::bad_alloc();
  return moved;
}

void Free(void* block) {
  // Called from destructors: without the game's free there is nothing sound to do but keep
  // the block.
  if (block == nullptr) return;
  if (void* address = GetAddress("FMemory.Free")) reinterpret_cast<FreeFn>(address)(block);
}

}  // namespace FMemory
