// The entry piece on Windows. The library is linked with --wrap=DllMain, so the C runtime's
// DllMainCRTStartup reaches DllMain through here. No exception may leave an entry point into
// the Windows loader: what DllMain raises is caught here and written as the library's debug
// output, where the host's loader (or a debugger) reads it; the attach then fails the way
// Windows lets a library fail it, by returning FALSE, and the C runtime delivers the detach.
#include "lifecycle/type_name.h"
#include "lifecycle/windows_types.h"

#include <exception>
#include <string>
#include <typeinfo>

extern "C" BOOL WINAPI __real_DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace {

// One line, "DllMain raised TYPE: MESSAGE", with the message's bytes as they are.
void Report(const std::string& type, const char* message) {
  OutputDebugStringA(("DllMain raised " + type + ": " + message).c_str());
}

}  // namespace

extern "C" BOOL WINAPI __wrap_DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  try {
    return __real_DllMain(instance, reason, reserved);
  } catch (const std::exception& e) {
    Report(platform::TypeName(typeid(e)), e.what());
  } catch (...) {
    Report("", "unknown exception");
  }
  return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
}
