#pragma once

#if defined(_WIN32)
#include <windows.h>

// The C runtime's DLL entry (_DllMainCRTStartup, DllMainCRTStartup with MinGW-w64) calls it
// by its C name once the library's static objects are built; <windows.h> does not declare it.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
#else
#include <cstdint>

using BOOL = std::int32_t;
using DWORD = std::uint32_t;
using HINSTANCE = void*;
using LPVOID = void*;
#define WINAPI
#define TRUE 1
#define FALSE 0
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3
#endif
