#pragma once

#include <cstdint>

struct DaySettingsRecord {
  bool ForceDay = false;
  std::int32_t DayToForce = 0;
  bool FollowWeekCycle = false;
  bool ResetWhenReachDay = false;
  std::int32_t DayToReset = 0;
  std::int32_t DayToSetWhenReset = 0;
};

// Written only by ReadConfig, before any policy is registered; read by the policies.
extern DaySettingsRecord DaySettings;
