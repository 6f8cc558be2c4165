#pragma once

#include "tests/plugin_fixture.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

namespace testing_support {

using namespace std::chrono_literals;
using Instant = std::chrono::sys_seconds;

inline constexpr std::int64_t kTick = 1;
inline constexpr std::int64_t kSecond = 10'000'000;

inline std::int64_t Ticks(Instant instant) { return instant.time_since_epoch().count() * kSecond; }

// The plugin under a known time zone, restored afterwards. Zones are POSIX rules, which need
// no time zone database.
class PolicyTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    if (const char* tz = std::getenv("TZ")) saved_tz_ = tz;
    SetZone("UTC0");
  }

  void TearDown() override {
    if (saved_tz_) {
      PutZone(saved_tz_->c_str());
    } else {
      PutZone(nullptr);
    }
    PluginTest::TearDown();
  }

  void SetZone(const char* tz) { PutZone(tz); }

  // The day numbers of the forced updates so far.
  std::vector<std::int32_t> Written() {
    std::vector<std::int32_t> days;
    for (const auto& update : host_.Game().ForcedUpdates()) days.push_back(update.day_number);
    return days;
  }

  void FireAt(std::int64_t ticks) {
    SetClock(ticks);
    host_.FireTimers();
  }

 private:
  // The zone for the C runtime's local time; null unsets it.
  static void PutZone(const char* tz) {
#if defined(_WIN32)
    _putenv_s("TZ", tz != nullptr ? tz : "");
    _tzset();
#else
    if (tz != nullptr) {
      setenv("TZ", tz, 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
#endif
  }

  std::optional<std::string> saved_tz_;
};

}  // namespace testing_support
