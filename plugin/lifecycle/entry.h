#pragma once

#include "lifecycle/windows_types.h"

// The entry point's dispatch of the platform's notifications: the process attach runs Load, the
// process detach Unload, the thread notifications nothing; the result is TRUE for every code.
// What Load or Unload raises passes through. It is called by the library's entry piece, the
// only code that knows how the platform delivers the notifications (an ELF initialiser, or
// DllMain).
//
// It has C++ linkage on purpose: Microsoft's compiler and clang-cl, under /EHsc, take a
// function of C linkage never to throw, and would drop the entry piece's catch around it.
BOOL DispatchEntry(HINSTANCE instance, DWORD reason, LPVOID reserved);
