/*
 * Counts strikes per address and turns enough of them within a window into a ban that grows with
 * each repeat. The map holds the entries and the list their order of last strike; each entry keeps
 * its own place in the list, so both must gain and lose an address together. Strike is what adds
 * entries, while the const queries change nothing. No timer runs: a ban is over once the caller's
 * `now` reaches its end.
 */
#include "devserver/rcon/ban_table.h"

#include <algorithm>

namespace devserver::rcon {

std::optional<BanTable::Clock::time_point> BanTable::BannedUntil(const std::string& address,
                                                                 Clock::time_point now) const {
  const auto found = entries_.find(address);
  if (found == entries_.end() || found->second.banned_until <= now) return std::nullopt;
  return found->second.banned_until;
}

std::optional<BanTable::Ban> BanTable::Strike(const std::string& address, Clock::time_point now,
                                              StrikeKind kind) {
  Entry& entry = Touch(address, now);
  // A strike during a ban neither counts nor lengthens it, though Touch has already made the
  // address the youngest.
  if (entry.banned_until > now) return std::nullopt;
  // An address quiet for a whole window since its last ban is a first offender again.
  if (now - std::max(entry.last_strike, entry.banned_until) >= policy_.window) entry.bans = 0;
  entry.last_strike = now;
  std::erase_if(entry.strikes,
                [&](const Entry::Struck& struck) { return now - struck.when >= policy_.window; });
  entry.strikes.push_back({now, kind});
  if (static_cast<int>(entry.strikes.size()) < policy_.strikes) return std::nullopt;
  // The count goes in before it is raised, so a first ban is not doubled: with the default policy
  // the bans last 1, 2, 4, 8 and then 15 minutes.
  Ban ban{address, now + NextBan(entry.bans++)};
  for (const Entry::Struck& struck : entry.strikes) {
    ++(struck.kind == StrikeKind::kWrongPassword ? ban.wrong_passwords : ban.gave_way);
  }
  // The next ban takes a full set of new strikes.
  entry.strikes.clear();
  entry.banned_until = ban.until;
  return ban;
}

void BanTable::Success(const std::string& address) {
  const auto found = entries_.find(address);
  if (found == entries_.end()) return;
  // The whole entry goes, with its count of bans and a ban still in force.
  Forget(found->second.age);
}

bool BanTable::OnRecord(const std::string& address, Clock::time_point now) const {
  const auto found = entries_.find(address);
  return found != entries_.end() && now - found->second.last_strike < policy_.window;
}

bool BanTable::Unban(const std::string& address, Clock::time_point now) {
  const auto found = entries_.find(address);
  if (found == entries_.end() || found->second.banned_until <= now) return false;
  // The ban ends at `now` rather than at zero, because Strike measures the quiet window from the
  // later of last strike and ban end.
  found->second.strikes.clear();
  found->second.banned_until = now;
  return true;
}

std::vector<BanTable::Ban> BanTable::Bans(Clock::time_point now) const {
  std::vector<Ban> bans;
  for (const auto& [address, entry] : entries_) {
    if (entry.banned_until > now) bans.push_back({address, entry.banned_until});
  }
  // Equal ends are ordered by address, as the map's own order is arbitrary.
  std::sort(bans.begin(), bans.end(), [](const Ban& a, const Ban& b) {
    return a.until != b.until ? a.until < b.until : a.address < b.address;
  });
  return bans;
}

BanTable::Entry& BanTable::Touch(const std::string& address, Clock::time_point now) {
  const auto found = entries_.find(address);
  if (found != entries_.end()) {
    // Splicing moves the node without invalidating its iterator, so the entry's `age` stays right.
    ages_.splice(ages_.end(), ages_, found->second.age);
    return found->second;
  }
  if (entries_.size() >= policy_.max_addresses && !ages_.empty()) Forget(ForgettableAt(now));
  ages_.push_back(address);
  Entry& entry = entries_[address];
  entry.age = std::prev(ages_.end());
  return entry;
}

// The address left alone longest whose ban is over: a spray of single guesses from many
// addresses must not set a banned one free early. When every one is banned, the oldest.
std::list<std::string>::iterator BanTable::ForgettableAt(Clock::time_point now) {
  for (auto age = ages_.begin(); age != ages_.end(); ++age) {
    if (entries_.at(*age).banned_until <= now) return age;
  }
  return ages_.begin();
}

void BanTable::Forget(std::list<std::string>::iterator age) {
  // The map goes first: its key is read from the list node that the next line destroys.
  entries_.erase(*age);
  ages_.erase(age);
}

BanTable::Clock::duration BanTable::NextBan(int bans) const {
  Clock::duration ban = policy_.first_ban;
  // Stopping at the limit keeps the doubling from overflowing, however many bans there were.
  for (int i = 0; i < bans && ban < policy_.longest_ban; ++i) ban *= 2;
  return std::min(ban, policy_.longest_ban);
}

}  // namespace devserver::rcon
