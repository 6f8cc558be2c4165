#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

namespace devserver::rcon {

// The addresses that have given the right RCON password, the most recent `capacity` of them.
// Only someone with the password can add one, so no spray from other addresses can push the
// administrator's out.
class RconTrustedAddresses {
 public:
  explicit RconTrustedAddresses(std::size_t capacity) : capacity_(capacity) {}

  void Add(const std::string& address);
  bool Contains(const std::string& address) const { return entries_.contains(address); }
  std::size_t Size() const { return entries_.size(); }

 private:
  std::size_t capacity_;
  std::list<std::string> ages_;  // the least recent first
  std::unordered_map<std::string, std::list<std::string>::iterator> entries_;
};

}  // namespace devserver::rcon
