#include "lifecycle/lifecycle.h"

#include "config/day_settings.h"
#include "config/plugin_config.h"
#include "day/day_set_command.h"
#include "day/scheduled_policies.h"
#include "horolane/policies.h"
#include "lifecycle/plugin_log.h"
#include "lifecycle/registration.h"

#include <array>
#include <cstddef>
#include <exception>
#include <iterator>

namespace {

// In the order of registration, which is also the order of removal.
constexpr RegistrationRow kDaySetConsole{"day.set", OnDaySetConsole};
constexpr RegistrationRow kDaySetRcon{"day.set", OnDaySetRcon};
// The policies' ids are the plugin's public facts, which the development server shows.
constexpr RegistrationRow kForceDay{horolane::policy::kForceDay.id, OnForceDayTimer};
constexpr RegistrationRow kForceWeekDay{horolane::policy::kForceWeekDay.id, OnForceWeekDayTimer};
constexpr RegistrationRow kResetDays{horolane::policy::kResetDays.id, OnResetDaysTimer};
constexpr RegistrationRow kForceMonthDay{horolane::policy::kForceMonthDay.id, OnForceMonthDayTimer};
const RegistrationRow* const kRows[] = {&kDaySetConsole, &kDaySetRcon, &kForceDay,
                                        &kForceWeekDay,  &kResetDays,  &kForceMonthDay};

// What Load has registered so far, so that a failed Load can withdraw it: the host must hold
// no function object of a library whose attach failed and which may be gone next.
class Registrations {
 public:
  // Noted before the call: a host may keep the callback and still raise.
  void Add(const RegistrationRow& row) {
    made_[count_++] = &row;
    Register(row);
  }

  void Withdraw() noexcept {
    for (std::size_t i = 0; i < count_; ++i) {
      try {
        Remove(*made_[i]);
      } catch (...) {
        // The failure that ended Load is the one to report; go on with the others.
      }
    }
  }

 private:
  std::array<const RegistrationRow*, std::size(kRows)> made_{};
  std::size_t count_ = 0;
};

void RegisterRows(Registrations& made) {
  made.Add(kDaySetConsole);
  made.Add(kDaySetRcon);
  ReadConfig();
  if (DaySettings.ForceDay) made.Add(kForceDay);
  if (DaySettings.FollowWeekCycle) made.Add(kForceWeekDay);
  if (DaySettings.ResetWhenReachDay) made.Add(kResetDays);
  if (FollowMonthDayNumber()) made.Add(kForceMonthDay);
}

}  // namespace

void Load() {
  SetUpPluginLog();
  Registrations made;
  try {
    RegisterRows(made);
  } catch (...) {
    made.Withdraw();
    throw;
  }
}

// Every removal is made even when one raises, so that no registration outlives the library;
// the first failure is passed on once all have been tried.
void Unload() {
  std::exception_ptr first_failure;
  for (const RegistrationRow* row : kRows) {
    try {
      Remove(*row);
    } catch (...) {
      if (!first_failure) first_failure = std::current_exception();
    }
  }
  if (first_failure) std::rethrow_exception(first_failure);
}
