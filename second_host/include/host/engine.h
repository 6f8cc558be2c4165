#pragma once

// The second host's engine types, all in one header: the game's allocator, its growable array
// and its text, which is an array of UTF-16 code units as the engine keeps it. Their code is
// in the host's library.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#define SECOND_HOST_API __attribute__((visibility("default")))

using FChar = char16_t;

// The game's allocator: every engine array's buffer comes from here.
namespace FMemory {
SECOND_HOST_API void* Malloc(std::size_t bytes);
SECOND_HOST_API void* Realloc(void* block, std::size_t bytes);
SECOND_HOST_API void Free(void* block);
}  // namespace FMemory

template <typename T>
class TArray {
 public:
  TArray() = default;
  TArray(const TArray&) = delete;
  TArray& operator=(const TArray&) = delete;
  ~TArray() {
    Reset();
    FMemory::Free(data_);
  }

  std::int32_t Num() const { return count_; }
  T& operator[](std::int32_t index) const { return data_[index]; }

  // Destroys the elements and keeps the buffer.
  void Reset() {
    for (std::int32_t i = 0; i < count_; ++i) data_[i].~T();
    count_ = 0;
  }

  // Elements are relocated bitwise when the buffer grows.
  template <typename... Args>
  T& Add(Args&&... args) {
    if (count_ == capacity_) {
      capacity_ = capacity_ == 0 ? 8 : capacity_ * 2;
      data_ =
          static_cast<T*>(FMemory::Realloc(data_, sizeof(T) * static_cast<std::size_t>(capacity_)));
    }
    return *new (&data_[count_++]) T(std::forward<Args>(args)...);
  }

 private:
  std::int32_t capacity_ = 0;
  std::int32_t count_ = 0;
  T* data_ = nullptr;
};

// Engine text: its code units and a terminating NUL, in an engine array (empty text: none).
class SECOND_HOST_API FString {
 public:
  FString() = default;
  // From ASCII: bytes above 0x7F become U+003F.
  explicit FString(const char* ascii);
  FString(const FChar* text, std::int32_t length);
  FString(const FString& other);
  FString& operator=(const FString& other);
  ~FString() = default;

  std::int32_t Len() const { return units_.Num() > 0 ? units_.Num() - 1 : 0; }
  const FChar* operator*() const { return units_.Num() > 0 ? &units_[0] : u""; }

  // Splits at every U+0020 into `out` (reset first), dropping empty runs.
  std::int32_t ParseIntoArray(TArray<FString>& out) const;

 private:
  void Append(const FChar* text, std::int32_t length);

  TArray<FChar> units_;
};

// The game's objects, whose layout is the host's: a plugin reaches them through GetAddress.
struct UWorld;
struct AShooterGameState;
struct APlayerController;
struct RCONClientConnection;

struct RCONPacket {
  FString Body;
  std::int32_t Type = 0;
  std::int32_t Id = 0;
  std::int32_t Length = 0;
};
