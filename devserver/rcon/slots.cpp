#include "devserver/rcon/slots.h"

namespace devserver {

RconSlots::Admission RconSlots::Admit(const std::string& address, const OnRecord& on_record) {
  if (From(address) >= max_per_address_) return {Verdict::kAddressFull, 0, std::nullopt};
  Admission admission;
  if (slots_.size() >= max_clients_) {
    admission.evicted = OldestUnauthenticated(on_record);
    if (!admission.evicted) return {Verdict::kAllAuthenticated, 0, std::nullopt};
    Leave(*admission.evicted);
  }
  admission.id = next_id_++;
  slots_.emplace(admission.id, Slot{address});
  ++per_address_[address];
  return admission;
}

void RconSlots::Authenticated(Id id) {
  const auto found = slots_.find(id);
  if (found != slots_.end()) found->second.authenticated = true;
}

void RconSlots::Leave(Id id) {
  const auto found = slots_.find(id);
  if (found == slots_.end()) return;
  const auto count = per_address_.find(found->second.address);
  if (--count->second == 0) per_address_.erase(count);
  slots_.erase(found);
}

std::size_t RconSlots::From(const std::string& address) const {
  const auto found = per_address_.find(address);
  return found == per_address_.end() ? 0 : found->second;
}

std::optional<RconSlots::Id> RconSlots::OldestUnauthenticated(const OnRecord& on_record) const {
  std::optional<Id> oldest;
  for (const auto& [id, slot] : slots_) {
    if (slot.authenticated) continue;
    if (on_record && on_record(slot.address)) return id;
    if (!oldest) oldest = id;
  }
  return oldest;
}

}  // namespace devserver
