#pragma once

#include <chrono>
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

namespace devserver::rcon {

// The wrong RCON passwords the whole server takes from addresses that have not logged in, as a
// bucket that refills at a steady rate: every bound per address is lifted by a peer that
// takes a new address for each connection, and this one is not. Once the bucket is empty no
// password from such an address is compared until it has refilled, so guessing goes no
// faster than the refill rate however many addresses it comes from.
//
// The bucket is shared between networks (an IPv4 /24, an IPv6 /64) rather than first come:
// each network that guessed within the last `window` has a bucket of its own that refills at
// rate / (networks + 1), so a spray from one network takes at most half of the rate and leaves
// the rest to a network not yet seen, where an administrator's first login comes from. The
// networks are held in a bounded table; one pushed out of it only comes back as a newcomer,
// still within the server-wide bucket.
class GuessBudget {
 public:
  using Clock = std::chrono::steady_clock;
  struct Policy {
    double per_second = 10;                             // wrong passwords, over time
    double burst_seconds = 3;                           // of them at once, after a quiet while
    Clock::duration window = std::chrono::seconds(10);  // a network counts this long
    std::size_t max_networks = 4096;
    double Burst() const { return per_second * burst_seconds; }
  };

  explicit GuessBudget(Policy policy) : policy_(policy), tokens_(policy.Burst()) {}

  // Whether a password from an address of `network` that has not logged in may be compared
  // now.
  bool Allows(const std::string& network, Clock::time_point now);
  // A password compared and found wrong takes its share of the budget.
  void Wrong(const std::string& network, Clock::time_point now);
  // How long until the next comparison from `network` is allowed, from `now`.
  Clock::duration Wait(const std::string& network, Clock::time_point now);

 private:
  struct Network {
    std::string key;
    double tokens = 0;
    Clock::time_point filled_at{};
    Clock::time_point last_wrong{};
  };
  using Networks = std::list<Network>;  // the least recently wrong first

  void Refill(Clock::time_point now);
  void Expire(Clock::time_point now);
  double Share() const;
  double ShareBurst() const;
  void Refill(Network& network, Clock::time_point now) const;
  Network* Find(const std::string& network);

  Policy policy_;
  double tokens_;
  Clock::time_point filled_at_{};
  Networks networks_;
  std::unordered_map<std::string, Networks::iterator> index_;
};

// The network that an address key (guard.h's AddressKey) belongs to, as the budget shares it
// out: "192.0.2.0/24" for IPv4; an IPv6 key is its /64 already.
std::string NetworkOf(const std::string& address);

}  // namespace devserver::rcon
