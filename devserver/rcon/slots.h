#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

namespace devserver::rcon {

// Who holds the RCON connection slots: at most `max_clients` connections at once. While a slot
// is free every newcomer gets one. When none is, one connection gives way to the newcomer, the
// first of these that there is:
//   1. when the newcomer's own address holds its share (`share`) of connections that have not
//      authenticated, the oldest of those: an address that fills its share pushes out only
//      itself;
//   2. of the connections that have not authenticated, the oldest from an address on record
//      (recent wrong passwords or give-ways), then from an address holding its share, then
//      from an address that has never authenticated, then any;
//   3. the authenticated session idle longest, once it has been idle for `idle_give_way`.
// Otherwise the newcomer is refused. So a login whose password is on its way is pushed out only
// after every peer that has not proved anything, a login from an address that has
// authenticated before outlasts a spray from any number of others, and sessions that a tool
// leaks do not hold every slot for ever. The caller gives the time of every event.
class Slots {
 public:
  using Clock = std::chrono::steady_clock;
  using Id = std::uint64_t;

  // No defaults of its own: Limits writes them, and the guard gives them here.
  struct Policy {
    std::size_t max_clients;
    std::size_t share;
    Clock::duration idle_give_way;
  };

  // What the guard knows of an address.
  struct Standing {
    bool on_record = false;  // wrong passwords or give-ways lately
    bool trusted = false;    // a right password came from it
  };
  using StandingOf = std::function<Standing(const std::string& address)>;

  enum class Verdict { kAdmitted, kAllAuthenticated };
  // Why the connection that made room gave way.
  enum class Cause { kOwnAddress, kNewcomer, kIdleSession };

  struct Admission {
    Verdict verdict = Verdict::kAdmitted;
    Id id = 0;                  // the newcomer's, when admitted
    std::optional<Id> evicted;  // the connection whose slot it took
    Cause cause = Cause::kNewcomer;
    Clock::time_point idle_since{};  // for kIdleSession: its last command, or its login
  };

  explicit Slots(Policy policy) : policy_(policy) {}

  Admission Admit(const std::string& address, Clock::time_point now,
                  const StandingOf& standing = {});
  void Authenticated(Id id, Clock::time_point now);
  // An authenticated session ran a command: its idle time starts again.
  void Active(Id id, Clock::time_point now);
  // The connection has ended; an id no longer held is no error.
  void Leave(Id id);

  std::size_t Size() const { return slots_.size(); }
  std::size_t MaxClients() const { return policy_.max_clients; }
  // Connections from the address that have not authenticated.
  std::size_t Waiting(const std::string& address) const;

 private:
  struct Slot {
    std::string address;
    bool authenticated = false;
    Clock::time_point active;  // authenticated or last command
  };

  std::optional<Id> OldestWaitingOf(const std::string& address) const;
  std::optional<Id> LeastDeserving(const StandingOf& standing) const;
  std::optional<Id> IdleLongest(Clock::time_point now) const;
  Clock::time_point ActiveAt(Id id) const { return slots_.at(id).active; }

  Policy policy_;
  Id next_id_ = 1;
  std::map<Id, Slot> slots_;  // ids rise with time: the oldest first
  std::unordered_map<std::string, std::size_t> waiting_;
};

}  // namespace devserver::rcon
