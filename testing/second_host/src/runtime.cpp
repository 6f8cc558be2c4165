// The host process's C runtime for its plugins.
#include "platform/runtime.h"

#include "src/second_host.h"

#include <time.h>

#include <atomic>
#include <climits>
#include <mutex>
#include <optional>
#include <utility>

int _wtoi(const char16_t* text) {
  if (text == nullptr) return 0;
  while (*text == u' ' || (*text >= u'\t' && *text <= u'\r')) ++text;
  const bool negative = *text == u'-';
  if (*text == u'-' || *text == u'+') ++text;
  long long value = 0;
  for (; *text >= u'0' && *text <= u'9'; ++text) {
    // Stops growing once past INT_MAX, so no number of digits can overflow the long long; the rest
    // are only skipped. 99999999999 stops at 9999999999 and is returned as INT_MAX.
    if (value <= INT_MAX) value = value * 10 + (*text - u'0');
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

__time64_t _time64(__time64_t* out) {
  const std::int64_t ticks = platform::WallClockTicks();
  // Division rounds toward zero, so a negative remainder takes one second off: -1 tick is second
  // -1, not 0.
  const __time64_t seconds = ticks / 10'000'000 - (ticks % 10'000'000 < 0 ? 1 : 0);
  if (out != nullptr) *out = seconds;
  return seconds;
}

std::tm* _localtime64(const __time64_t* time) {
  // One per thread: the returned pointer is good until the same thread's next call overwrites it.
  thread_local std::tm converted;
  if (time == nullptr || *time < 0) return nullptr;
  tzset();
  const time_t seconds = static_cast<time_t>(*time);
  return localtime_r(&seconds, &converted);
}

namespace {

std::atomic<std::int64_t> still_ticks{0};
std::atomic<bool> held{false};
std::mutex report_mutex;
std::optional<platform::AttachFailure> last_failure;

}  // namespace

std::int64_t platform::WallClockTicks() noexcept {
  // The acquire pairs with the release in HoldClock, so a reader that sees the flag also sees the
  // ticks stored before it.
  if (held.load(std::memory_order_acquire)) return still_ticks.load();
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return std::int64_t{now.tv_sec} * 10'000'000 + now.tv_nsec / 100;
}

void platform::ReportAttachFailure(AttachFailure failure) {
  const std::lock_guard lock(report_mutex);
  // Replaces a failure that has not been taken yet.
  last_failure = std::move(failure);
}

void second_host::HoldClock(std::int64_t ticks) {
  still_ticks.store(ticks);
  held.store(true, std::memory_order_release);
}

std::optional<platform::AttachFailure> second_host::TakeAttachFailure() {
  const std::lock_guard lock(report_mutex);
  // Leaves nothing behind, so each failure is handed out at most once.
  return std::exchange(last_failure, std::nullopt);
}
