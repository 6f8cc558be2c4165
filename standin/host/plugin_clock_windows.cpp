// A plugin built for Windows reads the clock through Windows and its C runtime, never through
// the host: the stand-in moves those reads onto its own clock in the plugin's import address
// table, after the loader has filled it. The plugin reads the clock only from its timer
// callbacks, which the host calls after the load, so the reads made inside LoadLibrary (the
// attach, Load) are none of the policies'.
#include "plugin_clock_windows.h"

#include "standin/clock_source.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace standin {
namespace {

// FILETIME counts 100 ns ticks from 1601-01-01 UTC, the wall clock's ticks from 1970.
constexpr std::uint64_t kFileTimeAt1970 = 116'444'736'000'000'000;

void WINAPI ServerFileTime(FILETIME* out) {
  // Unsigned: beyond 30828 the count wraps as a FILETIME's does rather than overflowing.
  const std::uint64_t ticks =
      static_cast<std::uint64_t>(platform::WallClockTicks()) + kFileTimeAt1970;
  out->dwLowDateTime = static_cast<DWORD>(ticks);
  out->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

__time64_t __cdecl ServerTime64(__time64_t* out) {
  const __time64_t now = platform::FloorSeconds(platform::WallClockTicks());
  if (out != nullptr) *out = now;
  return now;
}

struct ClockRead {
  std::string_view name;
  void* answer;
};

// Every function a plugin may read the wall clock with, imported or looked up by name, and
// the stand-in's answer for it; none for those the stand-in cannot answer, whose reads it
// could not follow. _localtime64 is not among them: local time is the C runtime's, as on a
// real server. time is msvcrt's 64-bit one on x64.
const std::array<ClockRead, 9> kClockReads{{
    {"_time64", reinterpret_cast<void*>(&ServerTime64)},
    {"time", reinterpret_cast<void*>(&ServerTime64)},
    {"GetSystemTimeAsFileTime", reinterpret_cast<void*>(&ServerFileTime)},
    {"GetSystemTimePreciseAsFileTime", reinterpret_cast<void*>(&ServerFileTime)},
    {"_time32", nullptr},
    {"_ftime64", nullptr},
    {"GetSystemTime", nullptr},
    {"GetLocalTime", nullptr},
    {"NtQuerySystemTime", nullptr},
}};

const ClockRead* ClockReadNamed(std::string_view name) {
  for (const ClockRead& read : kClockReads) {
    if (read.name == name) return &read;
  }
  return nullptr;
}

void* AnswerFor(std::string_view name) {
  const ClockRead* read = ClockReadNamed(name);
  return read != nullptr ? read->answer : nullptr;
}

// A name rather than an ordinal: the high bits of an ordinal are zero.
FARPROC WINAPI ServerGetProcAddress(HMODULE module, LPCSTR name) {
  if (reinterpret_cast<std::uintptr_t>(name) > 0xFFFF) {
    if (void* answer = AnswerFor(name)) return reinterpret_cast<FARPROC>(answer);
  }
  return GetProcAddress(module, name);
}

constexpr std::string_view kLookUp = "GetProcAddress";

void* MovedTo(std::string_view name) {
  if (name == kLookUp) return reinterpret_cast<void*>(&ServerGetProcAddress);
  return AnswerFor(name);
}

// The table is read-only once the loader has filled it; writable only for the store.
bool Store(void** slot, void* answer) {
  DWORD before = 0;
  if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &before)) return false;
  *slot = answer;
  DWORD ignored = 0;
  VirtualProtect(slot, sizeof *slot, before, &ignored);
  return *slot == answer;
}

struct Moved {
  void** slot;
  std::string_view name;
};

// What a read through the slot answers against the stand-in's readings around it: the clock
// never runs back, so the answer lies between them (in whole seconds for _time64 and time).
bool ReadsServerClock(const Moved& moved) {
  const std::int64_t before = platform::WallClockTicks();
  if (*moved.slot == reinterpret_cast<void*>(&ServerTime64)) {
    const std::int64_t read = reinterpret_cast<decltype(&ServerTime64)>(*moved.slot)(nullptr);
    const std::int64_t after = platform::WallClockTicks();
    return platform::FloorSeconds(before) <= read && read <= platform::FloorSeconds(after);
  }
  FILETIME time{};
  reinterpret_cast<decltype(&ServerFileTime)> (*moved.slot)(&time);
  const std::int64_t after = platform::WallClockTicks();
  const std::uint64_t file_time =
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  const auto read = static_cast<std::int64_t>(file_time - kFileTimeAt1970);
  return before <= read && read <= after;
}

bool LooksUpServerClock(const Moved& moved) {
  const auto look_up = reinterpret_cast<decltype(&ServerGetProcAddress)>(*moved.slot);
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  for (const ClockRead& read : kClockReads) {
    if (read.answer == nullptr) continue;
    const std::string name(read.name);
    if (reinterpret_cast<void*>(look_up(kernel, name.c_str())) != read.answer) return false;
  }
  return true;
}

}  // namespace

std::string MovePluginClock(void* module) {
  auto* base = static_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  std::size_t count = 0;
  std::array<Moved, 16> moved{};
  if (imports.VirtualAddress != 0) {
    for (auto* library =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
      // Without its table of names a library's slots cannot be told apart.
      if (library->OriginalFirstThunk == 0) continue;
      const auto* names =
          reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
      for (; names->u1.AddressOfData != 0; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const std::string_view name =
            reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name;
        if (const ClockRead* read = ClockReadNamed(name); read != nullptr && !read->answer) {
          return "it reads the clock through " + std::string(name) +
                 ", which the server's clock does not answer";
        }
        void* answer = MovedTo(name);
        if (answer == nullptr) continue;
        auto** slot = reinterpret_cast<void**>(&slots->u1.Function);
        if (!Store(slot, answer)) {
          return "its import of " + std::string(name) + " could not be pointed at the clock";
        }
        if (count == moved.size()) return "it imports its clock functions too many times";
        moved[count++] = {slot, name};
      }
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    const bool follows =
        moved[i].name == kLookUp ? LooksUpServerClock(moved[i]) : ReadsServerClock(moved[i]);
    if (!follows)
      return "a read through its " + std::string(moved[i].name) + " is not the server's clock";
  }
  return "";
}

}  // namespace standin
