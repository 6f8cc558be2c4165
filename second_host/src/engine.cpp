/*
 * Backs the engine's allocator with the C heap and its text with arrays drawn from that allocator.
 * Realloc, which also serves Malloc, enters each block in a mutex-guarded set and Free strikes it
 * out, so LiveBlocks reports what is still held, text buffers included.
 */
#include "host/engine.h"

#include "src/second_host.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace {

std::mutex blocks_mutex;
std::unordered_set<void*> live_blocks;

void Keep(void* block) {
  const std::lock_guard lock(blocks_mutex);
  live_blocks.insert(block);
}

void Forget(void* block) {
  const std::lock_guard lock(blocks_mutex);
  live_blocks.erase(block);
}

}  // namespace

void* FMemory::Malloc(std::size_t bytes) { return Realloc(nullptr, bytes); }

void* FMemory::Realloc(void* block, std::size_t bytes) {
  // Struck out first: once realloc releases the old address, another thread may receive and record
  // it, and a later erase would drop that entry.
  if (block != nullptr) Forget(block);
  void* moved = std::realloc(block, bytes == 0 ? 1 : bytes);
  if (moved == nullptr) {
    // A failed realloc leaves the old block valid, so it is recorded again.
    if (block != nullptr) Keep(block);
    throw std::bad_alloc();
  }
  Keep(moved);
  return moved;
}

void FMemory::Free(void* block) {
  if (block == nullptr) return;
  Forget(block);
  std::free(block);
}

std::size_t second_host::LiveBlocks() {
  const std::lock_guard lock(blocks_mutex);
  return live_blocks.size();
}

FString::FString(const char* ascii) {
  const std::size_t length = ascii == nullptr ? 0 : std::strlen(ascii);
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(ascii[i]);
    units_.Add(static_cast<FChar>(byte < 0x80 ? byte : u'?'));
  }
  if (length > 0) units_.Add(u'\0');
}

FString::FString(const FChar* text, std::int32_t length) { Append(text, length); }

FString::FString(const FString& other) { Append(*other, other.Len()); }

FString& FString::operator=(const FString& other) {
  // Self-assignment would otherwise empty the source before copying it.
  if (this != &other) {
    units_.Reset();
    Append(*other, other.Len());
  }
  return *this;
}

void FString::Append(const FChar* text, std::int32_t length) {
  if (text == nullptr || length <= 0) return;
  for (std::int32_t i = 0; i < length; ++i) units_.Add(text[i]);
  units_.Add(u'\0');
}

std::int32_t FString::ParseIntoArray(TArray<FString>& out) const {
  out.Reset();
  const FChar* text = **this;
  const std::int32_t length = Len();
  std::int32_t start = 0;
  // Runs to i == length to close the last word: "day.set 42" adds units 0 to 6 at i = 7 and 8 to 9
  // at i = 10, returning 2.
  for (std::int32_t i = 0; i <= length; ++i) {
    if (i < length && text[i] != u' ') continue;
    if (i > start) out.Add(text + start, i - start);
    start = i + 1;
  }
  return out.Num();
}
