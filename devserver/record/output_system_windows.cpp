#include "devserver/record/output_system.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace devserver::record::output_system {
namespace {

// Windows' locks are mandatory: another process may not write the bytes one covers. The lock
// is taken far past any content the server writes, so that it only ever keeps out a second
// lock. Its first byte says the file is taken; the holder's process id is told by a second
// byte, at its id past the first, which another process finds by halving the range of ids.
constexpr ULONGLONG kTaken = 1ULL << 62;
constexpr ULONGLONG kHolderBase = kTaken + 1;
constexpr ULONGLONG kHolderIds = 1ULL << 32;

bool TryLock(HANDLE file, ULONGLONG offset, ULONGLONG length) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                    static_cast<DWORD>(length), static_cast<DWORD>(length >> 32), &at) != 0;
}

void Unlock(HANDLE file, ULONGLONG offset, ULONGLONG length) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  UnlockFileEx(file, 0, static_cast<DWORD>(length), static_cast<DWORD>(length >> 32), &at);
}

// Whether a byte of the holders' range in [first, first + count) is locked by another process.
bool HolderWithin(HANDLE file, ULONGLONG first, ULONGLONG count) {
  if (!TryLock(file, kHolderBase + first, count)) return true;
  Unlock(file, kHolderBase + first, count);
  return false;
}

// The process that holds the file's lock, or 0 when it has not said so yet (it takes the
// taken byte first) or has let go in the meantime.
long LockHolder(HANDLE file) {
  ULONGLONG first = 0;
  ULONGLONG count = kHolderIds;
  if (!HolderWithin(file, first, count)) return 0;
  while (count > 1) {
    const ULONGLONG half = count / 2;
    if (HolderWithin(file, first, half)) {
      count = half;
    } else {
      first += half;
      count -= half;
    }
  }
  return static_cast<long>(first);
}

std::string Utf8(const wchar_t* text, int length) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

// The file's identity: its volume and its id there. FileIdInfo rather than
// GetFileInformationByHandle, which Wine refuses for a standard stream it was handed.
std::optional<FILE_ID_INFO> IdentityOf(HANDLE file) {
  FILE_ID_INFO id{};
  if (GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id) == 0) return std::nullopt;
  return id;
}

bool IsStandardStreamsFile(const std::string& path, int stream) {
  const HANDLE out = GetStdHandle(stream == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  // A console, a pipe or NUL mixes nothing with a file.
  if (out == nullptr || out == INVALID_HANDLE_VALUE || GetFileType(out) != FILE_TYPE_DISK) {
    return false;
  }
  const std::optional<FILE_ID_INFO> of_stream = IdentityOf(out);
  if (!of_stream) return false;
  const HANDLE file =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const std::optional<FILE_ID_INFO> of_path = IdentityOf(file);
  CloseHandle(file);
  if (!of_path) return false;
  // Wine gives a stream it was handed no volume (0, which no real volume has): its id alone
  // then.
  const bool same_volume = of_stream->VolumeSerialNumber == 0 ||
                           of_path->VolumeSerialNumber == of_stream->VolumeSerialNumber;
  return same_volume &&
         std::memcmp(&of_path->FileId, &of_stream->FileId, sizeof of_path->FileId) == 0;
}

int LastError() {
  const DWORD error = GetLastError();
  return error != 0 ? static_cast<int>(error) : static_cast<int>(ERROR_GEN_FAILURE);
}

std::string Reason(int error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = text != nullptr ? Utf8(text, static_cast<int>(length)) : "";
  LocalFree(text);
  // Windows' texts end in a full stop and a line end; the server's messages go on after them.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  const std::string code = "error " + std::to_string(error);
  return message.empty() ? code : message + " (" + code + ")";
}

int WriteFault() { return static_cast<int>(ERROR_WRITE_FAULT); }

bool IsNoReader(int) { return false; }

int OpenForWriting(const std::string& path, bool fifo) {
  // A pipe or a device (\\.\pipe\NAME, \\.\NUL) is opened as it is; a file is created if need
  // be. Shared for deleting, so that a temporary file can be renamed into place while its lock
  // is still held.
  const bool device = fifo || path.starts_with(R"(\\.\)") || path.starts_with("//./");
  const HANDLE file = CreateFileA(
      path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      device ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
  }
  return fd;
}

int CloseFile(int fd) { return _close(fd); }

int Truncate(int fd, std::int64_t size) {
  LARGE_INTEGER at{};
  at.QuadPart = size;
  const HANDLE file = HandleOf(fd);
  return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != 0 && SetEndOfFile(file) != 0 ? 0 : -1;
}

long long WriteSome(int fd, std::string_view text) {
  DWORD wrote = 0;
  const DWORD size = text.size() > (1U << 30) ? (1U << 30) : static_cast<DWORD>(text.size());
  if (WriteFile(HandleOf(fd), text.data(), size, &wrote, nullptr) == 0) return -1;
  return wrote;
}

int Sync(int fd) { return FlushFileBuffers(HandleOf(fd)) != 0 ? 0 : LastError(); }

int ReplaceWith(const std::string& temporary, const std::string& target) {
  return MoveFileExA(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0
             ? 0
             : LastError();
}

void Lock(int fd, const std::string& path) {
  const HANDLE file = HandleOf(fd);
  if (TryLock(file, kTaken, 1)) {
    TryLock(file, kHolderBase + GetCurrentProcessId(), 1);
    return;
  }
  const DWORD error = GetLastError();
  if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
    throw std::runtime_error("cannot lock " + path + ": " + Reason(static_cast<int>(error)));
  }
  throw std::runtime_error(HeldBy(path, LockHolder(file)));
}

}  // namespace devserver::record::output_system
