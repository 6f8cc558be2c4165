// A library that reads no clock through Windows or its C runtime: its entry point is its only
// code, and it imports nothing, so no read of it can be moved onto the server's clock.
#include <windows.h>

extern "C" BOOL WINAPI ClockBlindEntry(HINSTANCE, DWORD, LPVOID) { return TRUE; }
