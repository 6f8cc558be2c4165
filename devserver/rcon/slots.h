#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

namespace devserver {

// Who holds the RCON connection slots. At most `max_clients` connections at once and
// `max_per_address` from one address; when every slot is taken, a newcomer takes the place of
// the oldest connection that has not authenticated, one from an address on record first, so
// that a client that logs in at once is always served, and an authenticated one is never
// dropped for a newcomer.
class RconSlots {
 public:
  using Id = std::uint64_t;
  // Whether an address has given wrong passwords or given way lately.
  using OnRecord = std::function<bool(const std::string& address)>;

  enum class Verdict { kAdmitted, kAddressFull, kAllAuthenticated };

  struct Admission {
    Verdict verdict = Verdict::kAdmitted;
    Id id = 0;                  // the newcomer's, when admitted
    std::optional<Id> evicted;  // the connection whose slot it took
  };

  RconSlots(std::size_t max_clients, std::size_t max_per_address)
      : max_clients_(max_clients), max_per_address_(max_per_address) {}

  // Peers that reconnect as soon as they are closed push out connection after connection;
  // preferring theirs, a login whose password is still on its way is not pushed out with them.
  Admission Admit(const std::string& address, const OnRecord& on_record = {});
  void Authenticated(Id id);
  // The connection has ended; an id no longer held is no error.
  void Leave(Id id);

  std::size_t Size() const { return slots_.size(); }
  std::size_t MaxClients() const { return max_clients_; }
  std::size_t From(const std::string& address) const;

 private:
  struct Slot {
    std::string address;
    bool authenticated = false;
  };

  std::optional<Id> OldestUnauthenticated(const OnRecord& on_record) const;

  std::size_t max_clients_;
  std::size_t max_per_address_;
  Id next_id_ = 1;
  std::map<Id, Slot> slots_;  // ids rise with time: the oldest first
  std::unordered_map<std::string, std::size_t> per_address_;
};

}  // namespace devserver
