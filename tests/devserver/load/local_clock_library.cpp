// A library that reads the clock through GetLocalTime, which the server's clock does not
// answer: its reads could not be moved onto a simulated clock. Its entry point is its only code.
#include <windows.h>

extern "C" BOOL WINAPI LocalClockEntry(HINSTANCE, DWORD, LPVOID) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return TRUE;
}
