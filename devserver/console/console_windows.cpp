// The console on Windows: standard input read on a thread of its own and handed on line by
// line. The Windows console edits the line being typed and keeps its history itself, so there
// is no line editor here; readline is not to be had for MinGW.
#include "devserver/console/console.h"

#include <pthread.h>
#include <windows.h>

namespace devserver {

// A read from a pipe cannot always be cancelled (Wine does not cancel it), so a stopped console
// does not wait for its thread: the thread keeps this state alive, and once its read returns it
// finds the console stopped and ends without touching the console.
struct Console::Reader {
  std::mutex mutex;  // held while a read's lines are handed on
  bool stopped = false;
};

Console::Console(ConsoleSink& sink, LineHandler on_line, std::function<void()> on_end)
    : sink_(sink),
      on_line_(std::move(on_line)),
      on_end_(std::move(on_end)),
      reader_(std::make_shared<Reader>()) {}

Console::~Console() { Stop(); }

void Console::Start() {
  // Typed text arrives in the console's code page unless it is UTF-8, the host's own.
  SetConsoleCP(CP_UTF8);
  SetConsoleOutputCP(CP_UTF8);
  thread_ = std::thread([this, reader = reader_] {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::string pending;
    char buffer[4096];
    for (;;) {
      DWORD got = 0;
      const bool read = ReadFile(input, buffer, sizeof buffer, &got, nullptr) != 0;
      const std::lock_guard lock(reader->mutex);
      if (reader->stopped) return;
      if (!read || got == 0) {
        DeliverLines(pending, true);
        on_end_();
        return;
      }
      pending.append(buffer, got);
      DeliverLines(pending, false);
    }
  });
}

void Console::Stop() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(reader_->mutex);
    reader_->stopped = true;
  }
  stopping_ = true;
  // Ends a read of the console itself that the thread may be blocked in.
  CancelSynchronousIo(pthread_gethandle(thread_.native_handle()));
  thread_.detach();
}

}  // namespace devserver
