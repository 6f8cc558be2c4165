#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace devserver::rcon {

// The addresses that gave way or gave a wrong password lately, in a fixed space whatever their
// number: a spray from more addresses than the ban table holds washes them out of that table,
// not out of this one. Each address sets three bits of the current generation; a generation
// lasts half the window, and an address is in the filter from its last mark for at least half
// the window and at most the whole. An address never marked is taken for a marked one only when
// all three of its bits are set by others: at a spray of 5,000 addresses a few times in a
// million, where with one bit it was once in 200, which would rank an administrator's first login
// with the sprayers for the whole window. The bits are drawn through a key, so that a peer cannot
// choose addresses that share another's. The caller gives the time of every event.
class GiveWayFilter {
 public:
  using Clock = std::chrono::steady_clock;

  // `bits` a power of two.
  GiveWayFilter(std::size_t bits, Clock::duration window, std::uint64_t key);

  void Mark(const std::string& address, Clock::time_point now);
  bool Contains(const std::string& address, Clock::time_point now) const;

 private:
  void Turn(Clock::time_point now);
  struct Bits {
    std::size_t at[3];
  };
  Bits BitsOf(const std::string& address) const;
  static bool Test(const std::vector<std::uint64_t>& words, const Bits& bits);

  std::size_t mask_;
  Clock::duration half_;
  std::string key_;
  std::vector<std::uint64_t> current_;
  std::vector<std::uint64_t> previous_;
  Clock::time_point turned_{};
};

}  // namespace devserver::rcon
