/*
 * Pairs an age-ordered list with a map of iterators into it, so adding an address again needs no
 * search through the list.
 */
#include "devserver/rcon/trusted_addresses.h"

#include <iterator>

namespace devserver::rcon {

bool TrustedAddresses::Add(const std::string& address) {
  if (const auto found = entries_.find(address); found != entries_.end()) {
    if (std::next(found->second) == ages_.end()) return false;
    // Splicing relinks the node without copying it, so the iterator in entries_ stays valid.
    ages_.splice(ages_.end(), ages_, found->second);
    return true;
  }
  if (entries_.size() >= capacity_ && !ages_.empty()) {
    entries_.erase(ages_.front());
    ages_.pop_front();
  }
  ages_.push_back(address);
  entries_.emplace(address, std::prev(ages_.end()));
  return true;
}

}  // namespace devserver::rcon
