#pragma once

#include "host/game_memory.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// The engine's text unit is UTF-16.
#if defined(_WIN32)
using FChar = wchar_t;
#else
using FChar = char16_t;
#endif
static_assert(sizeof(FChar) == 2);

// The engine's growable array. Its buffer belongs to the game's allocator; elements are
// relocated bitwise when it grows, as the engine does.
template <typename T>
class TArray {
 public:
  TArray() = default;
  TArray(const TArray&) = delete;
  TArray& operator=(const TArray&) = delete;
  ~TArray() {
    Empty();
    FMemory::Free(data_);
  }

  T* GetData() const { return data_; }
  std::int32_t Num() const { return num_; }
  std::int32_t Max() const { return max_; }
  T& operator[](std::int32_t index) const { return data_[index]; }

  // Destroys the elements and keeps the buffer.
  void Empty() {
    for (std::int32_t i = 0; i < num_; ++i) data_[i].~T();
    num_ = 0;
  }

  void Reserve(std::int32_t count) {
    if (count <= max_) return;
    data_ = static_cast<T*>(FMemory::Realloc(data_, sizeof(T) * static_cast<std::size_t>(count)));
    max_ = count;
  }

  template <typename... Args>
  T& Emplace(Args&&... args) {
    if (num_ == max_) Reserve(max_ == 0 ? 4 : max_ * 2);
    T* slot = new (&data_[num_]) T(std::forward<Args>(args)...);
    ++num_;
    return *slot;
  }

 private:
  T* data_ = nullptr;
  std::int32_t num_ = 0;
  std::int32_t max_ = 0;
};

// Counted engine text: Num counts the terminating NUL, and is 0 for an empty string.
class FString {
 public:
  FString() = default;
  // From narrow text: bytes up to 0x7F become the same code unit, higher ones U+003F.
  explicit FString(const char* narrow);
  FString(const FChar* text, std::int32_t length);
  FString(const FString& other);
  FString& operator=(const FString& other);
  FString(FString&& other) noexcept;
  FString& operator=(FString&& other) noexcept;
  ~FString();

  FChar* GetData() const { return data_; }
  std::int32_t Num() const { return num_; }
  std::int32_t Max() const { return max_; }
  std::int32_t Len() const { return num_ > 0 ? num_ - 1 : 0; }
  bool IsEmpty() const { return Len() == 0; }
  // The text, or an empty text when there is no buffer.
  const FChar* operator*() const { return data_ != nullptr ? data_ : kEmptyText; }

  // Splits at every U+0020 into `out` (emptied first), dropping empty runs; no other
  // character separates. Returns the number of pieces.
  std::int32_t ParseIntoArray(TArray<FString>& out) const;

 private:
  static constexpr FChar kEmptyText[1] = {0};

  void Assign(const FChar* text, std::int32_t length);

  FChar* data_ = nullptr;
  std::int32_t num_ = 0;
  std::int32_t max_ = 0;
};
