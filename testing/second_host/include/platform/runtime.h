#pragma once

// The second host process's C runtime, as its plugins see it: the Windows C runtime's
// functions, the wall clock with the process's hook, and the attach report.

#include <cstdint>
#include <ctime>
#include <string>

#define SECOND_HOST_RUNTIME_API __attribute__((visibility("default")))

using __time64_t = long long;

// Leading white space, a sign, ASCII digits; saturated at the 32-bit limits.
SECOND_HOST_RUNTIME_API int _wtoi(const char16_t* text);
SECOND_HOST_RUNTIME_API __time64_t _time64(__time64_t* out);
// Null before 1970.
SECOND_HOST_RUNTIME_API std::tm* _localtime64(const __time64_t* time);

namespace platform {

// Ticks of 100 ns since 1970-01-01 00:00 UTC, on the clock the host process may hold still.
SECOND_HOST_RUNTIME_API std::int64_t WallClockTicks() noexcept;

struct AttachFailure {
  std::string message;
  std::string type;
};

SECOND_HOST_RUNTIME_API void ReportAttachFailure(AttachFailure failure);

}  // namespace platform
