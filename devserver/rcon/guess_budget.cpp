/*
 * Meters wrong passwords with token buckets: one for the whole server and one for each network
 * that guessed wrong within the window. Allows and Wait spend nothing; Wrong takes the tokens, so
 * the caller has to report each failed comparison to it. All three first refill the server bucket
 * and drop expired networks, because a network's share depends on how many are listed. The list
 * and index_ have to change together.
 */
#include "devserver/rcon/guess_budget.h"

#include <algorithm>

namespace devserver::rcon {
namespace {

double Seconds(GuessBudget::Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

GuessBudget::Clock::duration Duration(double seconds) {
  return std::chrono::duration_cast<GuessBudget::Clock::duration>(
      std::chrono::duration<double>(seconds));
}

}  // namespace

void GuessBudget::Refill(Clock::time_point now) {
  if (filled_at_ == Clock::time_point{}) filled_at_ = now;
  const double seconds = Seconds(now - filled_at_);
  if (seconds <= 0) return;
  tokens_ = std::min(policy_.Burst(), tokens_ + seconds * policy_.per_second);
  filled_at_ = now;
}

void GuessBudget::Expire(Clock::time_point now) {
  // Wrong keeps the list ordered by last_wrong, so the first entry still inside the window ends
  // the scan.
  while (!networks_.empty() && now - networks_.front().last_wrong >= policy_.window) {
    index_.erase(networks_.front().key);
    networks_.pop_front();
  }
}

// One share is held back for a network that has not guessed yet.
double GuessBudget::Share() const {
  return policy_.per_second / static_cast<double>(networks_.size() + 1);
}

// With the default policy, one listed network gets 10 / 2 = 5 tokens a second and a burst of 15.
// Without the floor of 1, the burst for 30 networks (10 / 31 * 3 = 0.97) would never reach the
// whole token that Allows asks for.
double GuessBudget::ShareBurst() const { return std::max(1.0, Share() * policy_.burst_seconds); }

void GuessBudget::Refill(Network& network, Clock::time_point now) const {
  const double seconds = Seconds(now - network.filled_at);
  if (seconds <= 0) return;
  network.tokens = std::min(ShareBurst(), network.tokens + seconds * Share());
  network.filled_at = now;
}

GuessBudget::Network* GuessBudget::Find(const std::string& network) {
  const auto found = index_.find(network);
  return found == index_.end() ? nullptr : &*found->second;
}

bool GuessBudget::Allows(const std::string& network, Clock::time_point now) {
  Refill(now);
  Expire(now);
  if (tokens_ < 1) return false;
  Network* own = Find(network);
  if (own == nullptr) return true;  // a newcomer's bucket starts full
  Refill(*own, now);
  return own->tokens >= 1;
}

void GuessBudget::Wrong(const std::string& network, Clock::time_point now) {
  Refill(now);
  Expire(now);
  tokens_ -= 1;
  Network* own = Find(network);
  if (own == nullptr) {
    if (networks_.size() >= policy_.max_networks) {
      index_.erase(networks_.front().key);
      networks_.pop_front();
    }
    networks_.push_back({network, 0, now, now});
    index_.emplace(network, std::prev(networks_.end()));
    own = &networks_.back();
    // Set after the insertion, so that the share already counts the newcomer.
    own->tokens = ShareBurst();
  } else {
    Refill(*own, now);
    // Splicing keeps the iterator in index_ valid and the list in order for Expire.
    networks_.splice(networks_.end(), networks_, index_.at(network));
  }
  own->tokens -= 1;
  own->last_wrong = now;
}

GuessBudget::Clock::duration GuessBudget::Wait(const std::string& network, Clock::time_point now) {
  Refill(now);
  Expire(now);
  double seconds = tokens_ >= 1 ? 0 : (1 - tokens_) / policy_.per_second;
  if (Network* own = Find(network)) {
    Refill(*own, now);
    // Both buckets must hold a whole token, so the longer wait counts: 0.5 tokens at 5 a second
    // need 0.1 s.
    if (own->tokens < 1) seconds = std::max(seconds, (1 - own->tokens) / Share());
  }
  return Duration(seconds);
}

std::string NetworkOf(const std::string& address) {
  if (address.find(':') != std::string::npos) return address;  // "2001:db8:1:2::/64"
  const std::size_t last = address.rfind('.');
  if (last == std::string::npos) return address;
  return address.substr(0, last) + ".0/24";
}

}  // namespace devserver::rcon
