#include "lifecycle/entry.h"

#include "lifecycle/lifecycle.h"

BOOL DispatchEntry(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      Load();
      break;
    case DLL_PROCESS_DETACH:
      Unload();
      break;
    default:
      // Thread notifications concern nothing of the plugin.
      break;
  }
  return TRUE;
}
