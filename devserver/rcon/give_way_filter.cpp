#include "devserver/rcon/give_way_filter.h"

#include <algorithm>
#include <functional>

namespace devserver::rcon {

RconGiveWayFilter::RconGiveWayFilter(std::size_t bits, Clock::duration window, std::uint64_t key)
    : mask_(bits - 1),
      half_(window / 2),
      key_(reinterpret_cast<const char*>(&key), sizeof key),
      current_((bits + 63) / 64),
      previous_((bits + 63) / 64) {}

void RconGiveWayFilter::Mark(const std::string& address, Clock::time_point now) {
  Turn(now);
  const std::size_t bit = Bit(address);
  current_[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

bool RconGiveWayFilter::Contains(const std::string& address, Clock::time_point now) const {
  const auto age = now - turned_;
  if (age >= 2 * half_) return false;
  const std::size_t bit = Bit(address);
  // Past half the window the current generation is the one that would be turned next.
  return Test(current_, bit) || (age < half_ && Test(previous_, bit));
}

void RconGiveWayFilter::Turn(Clock::time_point now) {
  const auto age = now - turned_;
  if (age < half_) return;
  if (age >= 2 * half_) {
    std::fill(previous_.begin(), previous_.end(), 0);
  } else {
    previous_.swap(current_);
  }
  std::fill(current_.begin(), current_.end(), 0);
  turned_ = now;
}

std::size_t RconGiveWayFilter::Bit(const std::string& address) const {
  return std::hash<std::string>{}(key_ + address) & mask_;
}

bool RconGiveWayFilter::Test(const std::vector<std::uint64_t>& words, std::size_t bit) {
  return (words[bit / 64] >> (bit % 64)) & 1;
}

}  // namespace devserver::rcon
