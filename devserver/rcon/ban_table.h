#pragma once

#include <chrono>
#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace devserver::rcon {

// Addresses with too many strikes, and until when each is turned away. A strike is a wrong
// RCON password, or a connection of the address that gave way to a newcomer before it
// authenticated. The caller gives the time of every event, so the table runs as well on
// virtual time as on the steady clock.
class BanTable {
 public:
  using Clock = std::chrono::steady_clock;

  struct Policy {
    int strikes = 5;  // strikes within `window` that start a ban
    Clock::duration window = std::chrono::minutes(10);
    Clock::duration first_ban = std::chrono::minutes(1);  // doubled at each repeat
    Clock::duration longest_ban = std::chrono::minutes(15);
    // Past this many addresses the one left alone longest is forgotten (one still turned
    // away only when every one is), so that guesses from many addresses cannot grow the
    // table.
    std::size_t max_addresses = 4096;
  };

  // What a strike was.
  enum class StrikeKind { kWrongPassword, kGaveWay };

  struct Ban {
    std::string address;
    Clock::time_point until;
    // Of the strikes that started it; none for a ban listed later.
    int wrong_passwords = 0;
    int gave_way = 0;
  };

  explicit BanTable(Policy policy) : policy_(policy) {}

  // The end of the address's ban; none when it is not turned away at `now`.
  std::optional<Clock::time_point> BannedUntil(const std::string& address,
                                               Clock::time_point now) const;
  // A strike against the address; the ban that it starts, if it does.
  std::optional<Ban> Strike(const std::string& address, Clock::time_point now,
                            StrikeKind kind = StrikeKind::kWrongPassword);
  // A right password: the address starts afresh.
  void Success(const std::string& address);
  // Whether the address gave a wrong password, or a connection of it gave way, within the
  // window before `now`: its connections are the first to make room.
  bool OnRecord(const std::string& address, Clock::time_point now) const;
  // Lifts the address's ban, and forgets its count but not how often it was banned; false
  // when it was not turned away.
  bool Unban(const std::string& address, Clock::time_point now);
  // Every ban in force at `now`, the soonest to end first.
  std::vector<Ban> Bans(Clock::time_point now) const;
  std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    struct Struck {
      Clock::time_point when;
      StrikeKind kind;
    };
    std::vector<Struck> strikes;  // within the window, oldest first
    Clock::time_point last_strike{};
    Clock::time_point banned_until{};
    int bans = 0;  // so far: each doubles the next
    std::list<std::string>::iterator age;
  };

  Entry& Touch(const std::string& address, Clock::time_point now);
  std::list<std::string>::iterator ForgettableAt(Clock::time_point now);
  void Forget(std::list<std::string>::iterator age);
  Clock::duration NextBan(int bans) const;

  Policy policy_;
  std::unordered_map<std::string, Entry> entries_;
  std::list<std::string> ages_;  // the address left alone longest first
};

}  // namespace devserver::rcon
