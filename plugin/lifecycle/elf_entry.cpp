// Turns the ELF initialiser of the library this is linked into into the process-attach
// notification of its entry point, and the library's teardown into the process-detach one.
// This file must come last among the library's objects: initialisers run in link order, so
// the library's own static objects are built before the attach. The detach is registered
// with the C++ runtime for this library right after the attach, like the destructor of a
// static object built last: it therefore runs before any static object of the library is
// destroyed, whether the library is unloaded or the process exits with it loaded.
#include "lifecycle/entry.h"
#include "lifecycle/type_name.h"
#include "lifecycle/windows_types.h"
#include "platform/attach_report.h"

#include <exception>
#include <string>
#include <typeinfo>
#include <utility>

// This library's handle with the C++ runtime, which runs its registered teardown at dlclose
// and at exit.
extern "C" {
extern void* __dso_handle __attribute__((visibility("hidden")));
int __cxa_atexit(void (*function)(void*), void* argument, void* dso_handle);
}

namespace {

// Filled by member name: a host's declaration may order the members as it likes.
void Report(std::string type, std::string message) {
  platform::AttachFailure failure;
  failure.type = std::move(type);
  failure.message = std::move(message);
  platform::ReportAttachFailure(std::move(failure));
}

// Nothing may leave an initialiser or a teardown: what the entry raises goes to the loader.
void Notify(DWORD reason) noexcept {
  try {
    DispatchEntry(nullptr, reason, nullptr);
  } catch (const std::exception& e) {
    Report(platform::TypeName(typeid(e)), e.what());
  } catch (...) {
    Report("", "unknown exception");
  }
}

void OnLibraryTeardown(void* /*unused*/) { Notify(DLL_PROCESS_DETACH); }

__attribute__((constructor)) void OnLibraryInit() {
  Notify(DLL_PROCESS_ATTACH);
  __cxa_atexit(&OnLibraryTeardown, nullptr, &__dso_handle);
}

}  // namespace
