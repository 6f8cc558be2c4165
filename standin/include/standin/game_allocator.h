#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace standin {

// The game's allocator: counts what it hands out and refuses to free a block it never gave,
// so tests can see both leaks and foreign frees.
class GameAllocator {
 public:
  struct Counts {
    std::size_t live_blocks = 0;
    std::uint64_t mallocs = 0;
    std::uint64_t reallocs = 0;
    std::uint64_t frees = 0;
    std::uint64_t refused_frees = 0;
  };

  void* Malloc(std::size_t bytes);
  void* Realloc(void* block, std::size_t bytes);
  // False, and nothing freed, for a block this allocator does not hold.
  bool Free(void* block);

  Counts GetCounts() const;

 private:
  void* Allocate(std::size_t bytes);

  mutable std::mutex mutex_;
  std::unordered_map<void*, std::size_t> live_;
  Counts counts_;
};

}  // namespace standin
