#pragma once

#include <cstdlib>
#include <ctime>

// The process's time zone, which the C runtime reads for local time. Zones are given in the
// "EST5EDT" form, which Linux and the Windows C runtime both read.
namespace testing_support {

inline void SetTimeZone(const char* tz) {
#if defined(_WIN32)
  _putenv_s("TZ", tz);
  _tzset();
#else
  setenv("TZ", tz, 1);
  tzset();
#endif
}

// Back to the zone of the system.
inline void ClearTimeZone() {
#if defined(_WIN32)
  _putenv_s("TZ", "");
  _tzset();
#else
  unsetenv("TZ");
  tzset();
#endif
}

}  // namespace testing_support
