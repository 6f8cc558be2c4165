/*
 * Builds, copies and splits counted UTF-16 text in buffers from the game's allocator. A
 * constructor either leaves the string empty, with no buffer, or allocates exactly the length plus
 * one for the NUL, so num_ and max_ are equal. Moves hand the buffer over and leave the source
 * empty.
 */
#include "host/fstring.h"

namespace {

constexpr FChar kSpace = 0x20;

std::int32_t NarrowLength(const char* narrow) {
  return narrow == nullptr ? 0 : static_cast<std::int32_t>(std::strlen(narrow));
}

FChar* AllocateText(std::int32_t count) {
  return static_cast<FChar*>(FMemory::Malloc(sizeof(FChar) * static_cast<std::size_t>(count)));
}

// Pieces are counted before any is made, so that the array is allocated exactly once.
std::int32_t CountPieces(const FChar* text, std::int32_t length) {
  std::int32_t pieces = 0;
  bool in_piece = false;
  for (std::int32_t i = 0; i < length; ++i) {
    const bool space = text[i] == kSpace;
    if (!space && !in_piece) ++pieces;
    in_piece = !space;
  }
  return pieces;
}

}  // namespace

FString::FString(const char* narrow) {
  const std::int32_t length = NarrowLength(narrow);
  if (length == 0) return;
  data_ = AllocateText(length + 1);
  num_ = max_ = length + 1;
  for (std::int32_t i = 0; i < length; ++i) {
    // Where char is signed, a byte above 0x7F would be negative and pass the test below without
    // this cast.
    const auto byte = static_cast<unsigned char>(narrow[i]);
    data_[i] = byte < 0x80 ? static_cast<FChar>(byte) : static_cast<FChar>(0x3F);
  }
  data_[length] = 0;
}

FString::FString(const FChar* text, std::int32_t length) { Assign(text, length); }

FString::FString(const FString& other) { Assign(other.data_, other.Len()); }

FString& FString::operator=(const FString& other) {
  if (this != &other) {
    // The copy is made first, so a failed allocation throws while this string still has its old
    // text.
    FString copy(other);
    *this = std::move(copy);
  }
  return *this;
}

FString::FString(FString&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      num_(std::exchange(other.num_, 0)),
      max_(std::exchange(other.max_, 0)) {}

FString& FString::operator=(FString&& other) noexcept {
  if (this != &other) {
    FMemory::Free(data_);
    data_ = std::exchange(other.data_, nullptr);
    num_ = std::exchange(other.num_, 0);
    max_ = std::exchange(other.max_, 0);
  }
  return *this;
}

FString::~FString() { FMemory::Free(data_); }

void FString::Assign(const FChar* text, std::int32_t length) {
  // Only constructors call this, while data_ is still null: an earlier buffer would not be freed
  // here.
  if (text == nullptr || length <= 0) return;
  data_ = AllocateText(length + 1);
  num_ = max_ = length + 1;
  std::memcpy(data_, text, sizeof(FChar) * static_cast<std::size_t>(length));
  data_[length] = 0;
}

std::int32_t FString::ParseIntoArray(TArray<FString>& out) const {
  out.Empty();
  const FChar* text = data_;
  const std::int32_t length = Len();
  if (text == nullptr || length == 0) return 0;
  out.Reserve(CountPieces(text, length));
  std::int32_t start = 0;
  // The end of the text closes the last piece as a space would. In "a  bc", i = 1 emits "a", i = 2
  // equals start and emits nothing, and i = 5 emits two units from 3.
  for (std::int32_t i = 0; i <= length; ++i) {
    if (i < length && text[i] != kSpace) continue;
    if (i > start) out.Emplace(text + start, i - start);
    start = i + 1;
  }
  return out.Num();
}
