/*
 * Keeps marks in two bit arrays: Mark writes to the current one, and first turns the arrays when
 * half a window has passed since the last turn. Contains is const and cannot turn them, so it
 * works out from the age which array still counts.
 */
#include "devserver/rcon/give_way_filter.h"

#include <algorithm>
#include <functional>

namespace devserver::rcon {

// `bits - 1` serves as a mask only for a power of two; the word count is rounded up.
GiveWayFilter::GiveWayFilter(std::size_t bits, Clock::duration window, std::uint64_t key)
    : mask_(bits - 1),
      half_(window / 2),
      key_(reinterpret_cast<const char*>(&key), sizeof key),
      current_((bits + 63) / 64),
      previous_((bits + 63) / 64) {}

void GiveWayFilter::Mark(const std::string& address, Clock::time_point now) {
  Turn(now);
  for (const std::size_t bit : BitsOf(address).at) {
    current_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
}

bool GiveWayFilter::Contains(const std::string& address, Clock::time_point now) const {
  const auto age = now - turned_;
  if (age >= 2 * half_) return false;
  const Bits bits = BitsOf(address);
  // Past half the window the current generation is the one that would be turned next.
  return Test(current_, bits) || (age < half_ && Test(previous_, bits));
}

void GiveWayFilter::Turn(Clock::time_point now) {
  const auto age = now - turned_;
  if (age < half_) return;
  // After a whole window without a turn even the current marks are over half a window old, so both
  // arrays are emptied.
  if (age >= 2 * half_) {
    std::fill(previous_.begin(), previous_.end(), 0);
  } else {
    previous_.swap(current_);
  }
  std::fill(current_.begin(), current_.end(), 0);
  turned_ = now;
}

// Three bits from one hash, by double hashing: an odd step visits distinct bits.
GiveWayFilter::Bits GiveWayFilter::BitsOf(const std::string& address) const {
  const std::uint64_t hash = std::hash<std::string>{}(key_ + address);
  const std::uint64_t first = hash & 0xFFFFFFFF;
  // With a mask of 7, a first bit of 6 and a step of 3 give bits 6, 1 and 4.
  const std::uint64_t step = (hash >> 32) | 1;
  return {{first & mask_, (first + step) & mask_, (first + 2 * step) & mask_}};
}

bool GiveWayFilter::Test(const std::vector<std::uint64_t>& words, const Bits& bits) {
  for (const std::size_t bit : bits.at) {
    if (!((words[bit / 64] >> (bit % 64)) & 1)) return false;
  }
  return true;
}

}  // namespace devserver::rcon
