/*
 * Loads one plugin under a simulated clock and readies two calls over it, the game loop's tick and
 * a bare walk of the same policy functions; a step that fails leaves its reason in error_ and the
 * later members unset.
 */
#include "bench/tick_rig.h"

#include "standin/text.h"

namespace bench {
namespace {

std::string PoliciesConfig(std::int64_t policies) {
  return policies == 1 ? WeekdayOnlyConfig() : AllPoliciesConfig();
}

}  // namespace

TickRig::TickRig(std::int64_t policies) : bench_host_(PoliciesConfig(policies)), now_(kSundayNoon) {
  standin::Host& host = bench_host_.Host();
  Step();
  ledger_.emplace(host, SummaryOnly());
  // In place before the load and the first tick, whose forced updates therefore reach the ledger.
  forced_updates_ = host.OnForcedUpdate([this](const standin::ForcedUpdate& update) {
    ledger_->Record(update.writer, update.day_number);
  });
  if (error_ = bench_host_.Load(); !error_.empty()) return;
  loop_.emplace(host, ticks_, *ledger_, 120);
  loop_->Start();
  tick_ = ticks_.Held();
  tick_(now_);  // every policy due at its first call
  if (error_ = TakePolicies(policies); !error_.empty()) return;
  floor_ = {&TickRig::WalkPolicies, this};
}

TickRig::~TickRig() {
  platform::UseSystemClock();
  forced_updates_.Reset();  // the ledger goes before the host
}

std::string TickRig::TakePolicies(std::int64_t policies) {
  standin::CommandRegistry& registry = bench_host_.Host().Registry();
  for (const std::string& id : registry.Held(standin::Channel::kTimer)) {
    const ArkApi::TimerCallback callback = registry.TimerCallbackOf(standin::FromUtf8(id));
    // Null unless the callback holds exactly this pointer type: a lambda, even one without
    // captures, ends the set-up here.
    void (*const* plain)() = callback.target<void (*)()>();
    if (plain == nullptr) return "a policy not registered as a plain function";
    policies_.push_back(*plain);
  }
  // Asking for 2 fails here, since PoliciesConfig takes the full set of four for anything but 1.
  if (policies_.size() != static_cast<std::size_t>(policies)) return "not the policies asked for";
  return {};
}

void TickRig::WalkPolicies(void* rig, std::int64_t /*now*/) {
  for (void (*const policy)() : static_cast<const TickRig*>(rig)->policies_) policy();
}

}  // namespace bench
