/*
 * Decides who gets a connection slot and who loses one, as bookkeeping alone: Admit names the
 * connection that gave way, and closing it is left to the caller. Its slot is already gone by
 * then, so a later Leave for the same id does nothing. waiting_ counts the unauthenticated entries
 * of slots_ by address, and the two must change together.
 */
#include "devserver/rcon/slots.h"

#include <array>

namespace devserver::rcon {

Slots::Admission Slots::Admit(const std::string& address, Clock::time_point now,
                              const StandingOf& standing) {
  Admission admission;
  if (slots_.size() >= policy_.max_clients) {
    if (Waiting(address) >= policy_.share) {
      admission.evicted = OldestWaitingOf(address);
      admission.cause = Cause::kOwnAddress;
    } else if ((admission.evicted = LeastDeserving(standing))) {
      admission.cause = Cause::kNewcomer;
    } else if ((admission.evicted = IdleLongest(now))) {
      admission.cause = Cause::kIdleSession;
      // Read before Leave, which erases the slot holding this time.
      admission.idle_since = ActiveAt(*admission.evicted);
    } else {
      return {Verdict::kAllAuthenticated, 0, std::nullopt, Cause::kNewcomer, {}};
    }
    Leave(*admission.evicted);
  }
  admission.id = next_id_++;
  slots_.emplace(admission.id, Slot{address, false, now});
  ++waiting_[address];
  return admission;
}

void Slots::Authenticated(Id id, Clock::time_point now) {
  const auto found = slots_.find(id);
  // A repeated call must stop here: the address's count has already been lowered, and its entry
  // may be gone.
  if (found == slots_.end() || found->second.authenticated) return;
  found->second.authenticated = true;
  found->second.active = now;
  const auto count = waiting_.find(found->second.address);
  if (--count->second == 0) waiting_.erase(count);
}

void Slots::Active(Id id, Clock::time_point now) {
  const auto found = slots_.find(id);
  if (found != slots_.end()) found->second.active = now;
}

void Slots::Leave(Id id) {
  const auto found = slots_.find(id);
  if (found == slots_.end()) return;
  // An authenticated slot left the count at its login, so only a waiting one is subtracted.
  if (!found->second.authenticated) {
    const auto count = waiting_.find(found->second.address);
    if (--count->second == 0) waiting_.erase(count);
  }
  slots_.erase(found);
}

std::size_t Slots::Waiting(const std::string& address) const {
  const auto found = waiting_.find(address);
  return found == waiting_.end() ? 0 : found->second;
}

std::optional<Slots::Id> Slots::OldestWaitingOf(const std::string& address) const {
  for (const auto& [id, slot] : slots_) {
    if (!slot.authenticated && slot.address == address) return id;
  }
  return std::nullopt;
}

// The oldest of the first rank that has one: on record, holding its share, never trusted, any.
std::optional<Slots::Id> Slots::LeastDeserving(const StandingOf& standing) const {
  std::array<std::optional<Id>, 4> oldest;
  for (const auto& [id, slot] : slots_) {
    if (slot.authenticated) continue;
    const Standing of = standing ? standing(slot.address) : Standing{};
    // Ids ascend, so the first address found on record is the oldest of the top rank.
    if (of.on_record) return id;
    // With a share of 3, an address with 3 waiting ranks 1 even when trusted; with 2 waiting it
    // ranks 2, or 3 when trusted.
    const std::size_t rank = Waiting(slot.address) >= policy_.share ? 1 : !of.trusted ? 2 : 3;
    if (!oldest[rank]) oldest[rank] = id;
  }
  for (const auto& id : oldest) {
    if (id) return id;
  }
  return std::nullopt;
}

std::optional<Slots::Id> Slots::IdleLongest(Clock::time_point now) const {
  std::optional<Id> chosen;
  // Starts as the latest time that counts as idle, then tightens to the best found. With now at
  // 60, a limit of 10 and sessions last active at 40, 30 and 45, the bound goes 50, 40, 30 and the
  // second is chosen.
  Clock::time_point since = now - policy_.idle_give_way;
  for (const auto& [id, slot] : slots_) {
    if (slot.authenticated && slot.active <= since) {
      chosen = id;
      since = slot.active;
    }
  }
  return chosen;
}

}  // namespace devserver::rcon
