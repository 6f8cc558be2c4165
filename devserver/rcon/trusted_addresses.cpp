/*
 * Keeps a bounded set of addresses in the order they were last added: the list holds that order,
 * the map finds each one's place.
 */
#include "devserver/rcon/trusted_addresses.h"

namespace devserver::rcon {

void RconTrustedAddresses::Add(const std::string& address) {
  if (const auto found = entries_.find(address); found != entries_.end()) {
    ages_.splice(ages_.end(), ages_, found->second);
    return;
  }
  if (entries_.size() >= capacity_ && !ages_.empty()) {
    entries_.erase(ages_.front());
    ages_.pop_front();
  }
  ages_.push_back(address);
  entries_.emplace(address, std::prev(ages_.end()));
}

}  // namespace devserver::rcon
