// The entry piece on Windows: DllMain itself, which the C runtime's DLL entry calls with the
// loader's notifications once the library's static objects are built. It is a guard around the
// plugin's dispatch, as no exception may leave an entry point into the Windows loader: what
// the dispatch raises is caught here and written as the library's debug output, where the
// host's loader (or a debugger) reads it; the attach then fails the way Windows lets a library
// fail it, by returning FALSE, and the C runtime delivers the detach.
//
// Being DllMain by name, it needs nothing of any linker: every Windows compiler's C runtime
// finds it. The dispatch it calls has C++ linkage (lifecycle/entry.h), so that /EHsc
// keeps the catch below.
#include "lifecycle/entry.h"
#include "lifecycle/type_name.h"
#include "lifecycle/windows_types.h"

#include <exception>
#include <string>
#include <typeinfo>

namespace {

// One line, "DllMain raised TYPE: MESSAGE", with the message's bytes as they are.
void Report(const std::string& type, const char* message) {
  OutputDebugStringA(("DllMain raised " + type + ": " + message).c_str());
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  try {
    return DispatchEntry(instance, reason, reserved);
  } catch (const std::exception& e) {
    Report(platform::TypeName(typeid(e)), e.what());
  } catch (...) {
    Report("", "unknown exception");
  }
  return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
}
