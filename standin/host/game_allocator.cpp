/*
 * Serves blocks from malloc and keeps the requested size of each in live_, so that Realloc and
 * Free act only on blocks given here and refuse and count others. Allocate takes no lock itself:
 * its callers hold mutex_.
 */
#include "standin/game_allocator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace standin {

void* GameAllocator::Allocate(std::size_t bytes) {
  // A zero-byte request still gets a block of its own, as the engine's does.
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (block != nullptr) live_.emplace(block, bytes);
  return block;
}

void* GameAllocator::Malloc(std::size_t bytes) {
  const std::lock_guard lock(mutex_);
  ++counts_.mallocs;
  return Allocate(bytes);
}

void* GameAllocator::Realloc(void* block, std::size_t bytes) {
  const std::lock_guard lock(mutex_);
  ++counts_.reallocs;
  if (block == nullptr) return Allocate(bytes);
  const auto found = live_.find(block);
  if (found == live_.end()) {
    ++counts_.refused_frees;
    return nullptr;
  }
  // Allocated before the old block is freed, so a failure leaves the old one intact. Growing from
  // 16 to 64 bytes copies 16, as does shrinking from 64 to 16.
  void* moved = Allocate(bytes);
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, block, std::min(bytes, found->second));
  live_.erase(found);
  std::free(block);
  return moved;
}

bool GameAllocator::Free(void* block) {
  const std::lock_guard lock(mutex_);
  if (block == nullptr) return true;
  const auto found = live_.find(block);
  if (found == live_.end()) {
    ++counts_.refused_frees;
    return false;
  }
  ++counts_.frees;
  live_.erase(found);
  std::free(block);
  return true;
}

GameAllocator::Counts GameAllocator::GetCounts() const {
  const std::lock_guard lock(mutex_);
  Counts counts = counts_;
  counts.live_blocks = live_.size();
  return counts;
}

}  // namespace standin
