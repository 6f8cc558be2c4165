// Turns the ELF initialiser and finaliser of the library this is linked into into the
// process-attach and process-detach notifications of its entry point. This file must come
// last among the library's objects: initialisers run in link order, so the library's own
// static objects are built before the attach, and the finaliser runs before the C++ runtime
// destroys them.
#include "platform/attach_report.h"
#include "platform/windows_types.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace {

std::string TypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? demangled.get() : type.name();
}

// Nothing may leave an initialiser or a finaliser: what the entry raises goes to the loader.
void Notify(DWORD reason) noexcept {
  try {
    DllMain(nullptr, reason, nullptr);
  } catch (const std::exception& e) {
    platform::ReportAttachFailure({TypeName(typeid(e)), e.what()});
  } catch (...) {
    platform::ReportAttachFailure({"", "unknown exception"});
  }
}

__attribute__((constructor)) void OnLibraryInit() { Notify(DLL_PROCESS_ATTACH); }

__attribute__((destructor)) void OnLibraryFini() { Notify(DLL_PROCESS_DETACH); }

}  // namespace
