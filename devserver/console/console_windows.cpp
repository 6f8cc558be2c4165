// The console on Windows: standard input read on a thread of its own and handed on a batch of
// lines at a time. The Windows console edits the line being typed and keeps its history itself,
// so there is no line editor here; readline is not to be had for MinGW.
#include "devserver/console/console.h"

#include <pthread.h>
#include <windows.h>

namespace devserver::console {

Console::Console(Sink& sink, LineHandOff::LinesHandler on_lines, std::function<void()> on_end)
    : sink_(sink), hand_off_(std::move(on_lines), std::move(on_end)) {}

Console::~Console() { Stop(); }

// A read from a pipe cannot always be cancelled (Wine does not cancel it), so a stopped console
// does not wait for its thread: the thread holds only the hand-off, and once its read returns
// it finds the hand-off closed and ends without touching the console.
void Console::Start() {
  // Typed text arrives in the console's code page unless it is UTF-8, the host's own.
  SetConsoleCP(CP_UTF8);
  SetConsoleOutputCP(CP_UTF8);
  thread_ = std::thread([hand_off = hand_off_] {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    LineSplitter splitter;
    char buffer[4096];
    for (;;) {
      DWORD got = 0;
      const bool read = ReadFile(input, buffer, sizeof buffer, &got, nullptr) != 0;
      if (!read || got == 0) {
        if (hand_off.Hand(splitter.Finish())) hand_off.End();
        return;
      }
      if (!hand_off.Hand(splitter.Feed({buffer, got}))) return;
    }
  });
}

void Console::Stop() {
  if (!thread_.joinable()) return;
  stopping_ = true;
  hand_off_.Close();
  // Ends a read of the console itself that the thread may be blocked in.
  CancelSynchronousIo(pthread_gethandle(thread_.native_handle()));
  thread_.detach();
}

}  // namespace devserver::console
