#pragma once

#include <cstddef>

// The game's allocator, which owns every engine string and array. Each call looks the
// function up afresh, as the game may be patched between uses.
namespace FMemory {
void* Malloc(std::size_t bytes);
void* Realloc(void* block, std::size_t bytes);
void Free(void* block);
}  // namespace FMemory
