#include "kernel_clock.h"

#include <dlfcn.h>

namespace platform {
namespace {

// The names the kernel gives its entry, by architecture (the vDSO's own symbol versions).
#if defined(__x86_64__) || defined(__i386__)
constexpr const char* kSymbol = "__vdso_clock_gettime";
constexpr const char* kVersion = "LINUX_2.6";
#elif defined(__aarch64__)
constexpr const char* kSymbol = "__kernel_clock_gettime";
constexpr const char* kVersion = "LINUX_2.6.39";
#else
constexpr const char* kSymbol = nullptr;
constexpr const char* kVersion = nullptr;
#endif

// The loader maps the vDSO into every process and lists it under this name; RTLD_NOLOAD finds
// it there and never loads anything.
ClockGettime FindInVdso() noexcept {
  if (kSymbol == nullptr) return nullptr;
  void* vdso = dlopen("linux-vdso.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (vdso == nullptr) return nullptr;
  void* entry = dlvsym(vdso, kSymbol, kVersion);
  dlclose(vdso);
  return reinterpret_cast<ClockGettime>(entry);
}

}  // namespace

ClockGettime KernelClockGettime() noexcept {
  const ClockGettime found = FindInVdso();
  return found != nullptr ? found : &clock_gettime;
}

}  // namespace platform
