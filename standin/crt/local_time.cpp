#include "platform/crt.h"
#include "standin/clock_source.h"

#include <time.h>

namespace {

// The Windows C runtime converts nothing outside 0 to _MAX__TIME64_T.
constexpr __time64_t kLatestConvertible = 32'535'244'799;  // 3001-01-01 07:59:59 UTC

}  // namespace

__time64_t _time64(__time64_t* out) {
  const __time64_t now = platform::FloorSeconds(platform::WallClockTicks());
  if (out != nullptr) *out = now;
  return now;
}

std::tm* _localtime64(const __time64_t* time) {
  thread_local std::tm converted;
  if (time == nullptr || *time < 0 || *time > kLatestConvertible) return nullptr;
  // The zone is read once, here or at the process's own tzset: read at every conversion, an
  // unset TZ would read /etc/localtime each time. A process that changes TZ calls tzset.
  [[maybe_unused]] static const bool zone_read = [] {
    tzset();
    return true;
  }();
  const time_t seconds = static_cast<time_t>(*time);
  return localtime_r(&seconds, &converted);
}
