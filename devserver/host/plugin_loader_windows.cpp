// The loader on Windows: LoadLibraryW and FreeLibrary, whose loader delivers the entry
// point's notifications itself.
#include "devserver/host/plugin_loader.h"

#include <windows.h>

#include <string>
#include <utility>

namespace standin {
namespace {

// The UTF-16 text that the W functions need. The first call only measures, the second fills. The
// size is passed explicitly, so the count has no terminator; std::wstring supplies one for
// c_str(). Empty input measures 0 and gives an empty string.
std::wstring Wide(const std::string& utf8) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

// The system's text for the error, with its number, as the real host reports a failed load.
std::string ErrorText(DWORD error) {
  char* text = nullptr;
  // With ALLOCATE_BUFFER the system stores a pointer to its own buffer in `text`, hence the cast.
  // IGNORE_INSERTS leaves placeholders such as %1 alone, as no arguments are passed for them.
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message(text != nullptr ? text : "", length);
  // The text is already copied; LocalFree also accepts the null left when no message was found.
  LocalFree(text);
  // System messages end in a line break, which would split the log line: error 5 becomes "Access
  // is denied. (error 5)".
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.pop_back();
  }
  const std::string code = "error " + std::to_string(error);
  return message.empty() ? code : message + " (" + code + ")";
}

}  // namespace

LoadOutcome PluginLoader::Load(const std::string& path) {
  if (handle_ != nullptr) return {false, "a plugin is already loaded: " + path_, ""};
  HMODULE module = LoadLibraryW(Wide(path).c_str());
  if (module == nullptr) return {false, ErrorText(GetLastError()), ""};
  handle_ = module;
  path_ = path;
  return {true, "", ""};
}

std::string PluginLoader::Unload() {
  if (handle_ == nullptr) return "";
  // The handle is cleared as it is passed on, so a second Unload returns early and Load can be
  // used again.
  FreeLibrary(static_cast<HMODULE>(std::exchange(handle_, nullptr)));
  return "";
}

// Asks without taking a reference, so the question itself never keeps the library mapped.
bool PluginLoader::IsMapped(const std::string& path) {
  HMODULE module = nullptr;
  return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, Wide(path).c_str(),
                            &module) != 0;
}

}  // namespace standin
