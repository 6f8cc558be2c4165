// The console on Windows. On a console window the keys are read one at a time and edited here
// (TypedLine), with a history, and the log's lines are printed above the line being typed, as
// readline does on Linux: in the console's own line input they would be written through the
// text being typed. Elsewhere (a pipe, a file) standard input is read on a thread of its own
// and handed on a batch of lines at a time.
#include "devserver/console/reader.h"

#include "devserver/console/typed_line.h"
#include "devserver/thread/thread_start.h"

#include <pthread.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

namespace devserver::console {
namespace {

constexpr const char* kPrompt = "horolane> ";
constexpr std::chrono::seconds kStopWait(1);

std::wstring Utf16(const std::string& utf8) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

// The row the cursor is on, in the console's screen buffer.
class PromptRow {
 public:
  explicit PromptRow(HANDLE output) : output_(output) {}

  // The row blank and the cursor at its start, for lines to be printed from there.
  void Clear() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(output_, &info) == 0) return;
    const COORD start{0, info.dwCursorPosition.Y};
    DWORD done = 0;
    FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(info.dwSize.X), start, &done);
    FillConsoleOutputAttribute(output_, info.wAttributes, static_cast<DWORD>(info.dwSize.X), start,
                               &done);
    SetConsoleCursorPosition(output_, start);
  }

  void Draw(const TypedLine& line) {
    Clear();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(output_, &info) == 0) return;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    const TypedLine::Row row = line.Shown(static_cast<std::size_t>(columns > 1 ? columns : 80));
    const std::wstring text = Utf16(row.text);
    DWORD done = 0;
    WriteConsoleW(output_, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    SetConsoleCursorPosition(output_,
                             COORD{static_cast<SHORT>(row.cursor), info.dwCursorPosition.Y});
  }

  // The line stays as it was typed; what follows starts on the next row.
  void Leave() {
    DWORD done = 0;
    WriteConsoleW(output_, L"\r\n", 2, &done, nullptr);
  }

 private:
  HANDLE output_;
};

// The key a console key event stands for, or none.
std::optional<TypedKey> KeyOf(const KEY_EVENT_RECORD& event, wchar_t& high_surrogate) {
  const wchar_t unit = event.uChar.UnicodeChar;
  switch (unit) {
    case L'\r':
      return TypedKey{TypedKey::kEnter};
    case 8:
      return TypedKey{TypedKey::kBackspace};
    case 27:
      return TypedKey{TypedKey::kEscape};
    case 1:
      return TypedKey{TypedKey::kHome};
    case 5:
      return TypedKey{TypedKey::kEnd};
    case 11:
      return TypedKey{TypedKey::kKillToEnd};
    case 21:
      return TypedKey{TypedKey::kKillToHome};
    case 4:
    case 26:
      return TypedKey{TypedKey::kEndOfInput};
    case 0:
      break;
    default:
      if (unit >= 0xD800 && unit < 0xDC00) {
        high_surrogate = unit;
        return std::nullopt;
      }
      if (unit >= 0xDC00 && unit < 0xE000) {
        const wchar_t high = high_surrogate;
        high_surrogate = 0;
        if (high == 0) return std::nullopt;
        return TypedKey{TypedKey::kText, 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) +
                                             (static_cast<char32_t>(unit) - 0xDC00)};
      }
      if (unit < 0x20) return std::nullopt;
      return TypedKey{TypedKey::kText, static_cast<char32_t>(unit)};
  }
  switch (event.wVirtualKeyCode) {
    case VK_LEFT:
      return TypedKey{TypedKey::kLeft};
    case VK_RIGHT:
      return TypedKey{TypedKey::kRight};
    case VK_UP:
      return TypedKey{TypedKey::kUp};
    case VK_DOWN:
      return TypedKey{TypedKey::kDown};
    case VK_HOME:
      return TypedKey{TypedKey::kHome};
    case VK_END:
      return TypedKey{TypedKey::kEnd};
    case VK_DELETE:
      return TypedKey{TypedKey::kDelete};
    default:
      return std::nullopt;
  }
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

Reader::Reader(Sink& sink, LineHandOff::LinesHandler on_lines, std::function<void()> on_end)
    : sink_(sink), hand_off_(std::move(on_lines), std::move(on_end)) {
  wake_event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

Reader::~Reader() {
  Stop();
  // A thread left behind may still wait on the event.
  if (!left_behind_ && wake_event_ != nullptr) CloseHandle(wake_event_);
}

void Reader::Start() {
  // Typed text arrives in the console's code page unless it is UTF-8, the host's own.
  SetConsoleCP(CP_UTF8);
  SetConsoleOutputCP(CP_UTF8);
  keys_ = wake_event_ != nullptr && IsConsole(GetStdHandle(STD_INPUT_HANDLE)) &&
          IsConsole(GetStdHandle(STD_OUTPUT_HANDLE));
  if (keys_) {
    std::promise<void> ended;
    ended_ = ended.get_future();
    thread_ =
        thread::StartThread("the console's thread", [this, ended = std::move(ended)]() mutable {
          ReadConsoleKeys();
          ended.set_value();
        });
    return;
  }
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

void Reader::Stop() {
  if (!thread_.joinable()) return;
  stopping_ = true;
  hand_off_.Close();
  if (keys_) {
    SetEvent(wake_event_);
    // The thread prints the log above the line being typed, and a console whose output is held
    // (a selection in its window) holds it in that write: it must not hold the stop as well.
    if (ended_.wait_for(kStopWait) == std::future_status::ready) {
      thread_.join();
    } else {
      left_behind_ = true;
      thread_.detach();
    }
    return;
  }
  // A read from a pipe cannot always be cancelled (Wine does not cancel it), so a stopped
  // console does not wait for this thread: it holds only the hand-off, and once its read
  // returns it finds the hand-off closed and ends without touching the console.
  CancelSynchronousIo(pthread_gethandle(thread_.native_handle()));
  thread_.detach();
}

void Reader::ReadConsoleKeys() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  GetConsoleMode(input, &mode);
  // Each key as it is pressed, without the console's own echo and editing; Ctrl-C stays the
  // console's, a signal.
  SetConsoleMode(input, (mode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT);
  TypedLine line(kPrompt);
  PromptRow row(output);
  sink_.WaitWritten();
  sink_.Divert([event = wake_event_] { SetEvent(event); });
  row.Draw(line);
  wchar_t high_surrogate = 0;
  bool ended = false;
  while (!stopping_ && !ended) {
    const HANDLE waited[2] = {wake_event_, input};
    const DWORD which = WaitForMultipleObjects(2, waited, FALSE, INFINITE);
    if (stopping_) break;
    if (which == WAIT_OBJECT_0) {
      // A batch at a time, so that typing still gets its turn while the log runs fast.
      const std::vector<std::string> lines = sink_.TakeDiverted();
      if (lines.empty()) continue;
      row.Clear();
      for (const std::string& text : lines) std::fwrite(text.data(), 1, text.size(), stdout);
      std::fflush(stdout);
      row.Draw(line);
      sink_.DivertedWritten();
      SetEvent(wake_event_);
      continue;
    }
    if (which != WAIT_OBJECT_0 + 1) break;
    INPUT_RECORD records[64];
    DWORD got = 0;
    if (ReadConsoleInputW(input, records, 64, &got) == 0) break;
    for (DWORD i = 0; i < got && !ended && !stopping_; ++i) {
      if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) row.Draw(line);
      if (records[i].EventType != KEY_EVENT || !records[i].Event.KeyEvent.bKeyDown) continue;
      const std::optional<TypedKey> key = KeyOf(records[i].Event.KeyEvent, high_surrogate);
      if (!key) continue;
      for (WORD n = 0; n < std::max<WORD>(records[i].Event.KeyEvent.wRepeatCount, 1); ++n) {
        const TypedLine::Outcome outcome = line.Press(*key);
        ended = outcome.ended;
        if (outcome.line) {
          row.Leave();
          hand_off_.Hand({EditedLine(std::move(*outcome.line))});
        }
        if (ended) break;
      }
      if (ended) row.Leave();
      if (!ended) row.Draw(line);
    }
  }
  SetConsoleMode(input, mode);
  // What is still queued and what is logged from now on, the writer thread writes.
  sink_.Divert({});
  if (!stopping_) hand_off_.End();
}

}  // namespace devserver::console
