#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace devserver::rcon {

// The addresses that have given the right RCON password, the most recent `capacity` of them.
// Only someone with the password can add one, so no spray from other addresses can push the
// administrator's out.
class TrustedAddresses {
 public:
  explicit TrustedAddresses(std::size_t capacity) : capacity_(capacity) {}

  // False when the address was the most recent already: nothing changed.
  bool Add(const std::string& address);
  // The least recent first.
  std::vector<std::string> Addresses() const { return {ages_.begin(), ages_.end()}; }
  bool Contains(const std::string& address) const { return entries_.contains(address); }
  std::size_t Size() const { return entries_.size(); }

 private:
  std::size_t capacity_;
  std::list<std::string> ages_;  // the least recent first
  std::unordered_map<std::string, std::list<std::string>::iterator> entries_;
};

}  // namespace devserver::rcon
