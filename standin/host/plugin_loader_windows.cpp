// The loader on Windows: LoadLibraryW and FreeLibrary, whose loader delivers the entry
// point's notifications itself. The file itself is loaded, not a copy: Windows keeps a loaded
// DLL from being rewritten or deleted, so a new build cannot be copied over it until it is
// unloaded, and the process never runs from a changed file.
#include "standin/plugin_loader.h"

#include "plugin_clock_windows.h"
#include "standin/clock_source.h"

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace standin {
namespace {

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
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message(text != nullptr ? text : "", length);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.pop_back();
  }
  const std::string code = "error " + std::to_string(error);
  return message.empty() ? code : message + " (" + code + ")";
}

// What the library's entry piece reported, as its debug output, while the loader ran its
// entry point on this thread: the type and the message of what DllMain raised.
class EntryReport {
 public:
  EntryReport() : thread_(GetCurrentThreadId()), handler_(AddVectoredExceptionHandler(1, &Read)) {
    active_ = this;
  }
  EntryReport(const EntryReport&) = delete;
  EntryReport& operator=(const EntryReport&) = delete;
  ~EntryReport() {
    RemoveVectoredExceptionHandler(handler_);
    active_ = nullptr;
  }

  const std::optional<LoadOutcome>& Failure() const { return failure_; }

 private:
  static constexpr std::string_view kPrefix = "DllMain raised ";

  // Debug output reaches a debugger as this exception, which Windows handles itself when none
  // is attached; a vectored handler sees it first.
  static LONG CALLBACK Read(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    EntryReport* report = active_;
    if (record.ExceptionCode == DBG_PRINTEXCEPTION_C && record.NumberParameters >= 2 &&
        report != nullptr && GetCurrentThreadId() == report->thread_) {
      report->Take(std::string_view(
          reinterpret_cast<const char*>(record.ExceptionInformation[1]),
          record.ExceptionInformation[0] > 0 ? record.ExceptionInformation[0] - 1 : 0));
    }
    return EXCEPTION_CONTINUE_SEARCH;
  }

  void Take(std::string_view text) {
    if (!text.starts_with(kPrefix)) return;
    text.remove_prefix(kPrefix.size());
    const std::size_t colon = text.find(": ");
    if (colon == std::string_view::npos) return;
    failure_ =
        LoadOutcome{false, std::string(text.substr(colon + 2)), std::string(text.substr(0, colon))};
  }

  static inline EntryReport* active_ = nullptr;
  DWORD thread_;
  PVOID handler_;
  std::optional<LoadOutcome> failure_;
};

}  // namespace

std::string PluginLoader::Prepare(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(Wide(path), error);
  if (status.type() == std::filesystem::file_type::directory) return "it is a directory";
  if (status.type() != std::filesystem::file_type::regular &&
      status.type() != std::filesystem::file_type::not_found && !error) {
    return "not a regular file (a pipe or a device)";
  }
  return "";
}

void PluginLoader::DropPrepared() {}

LoadOutcome PluginLoader::Load(const std::string& path) {
  if (handle_ != nullptr) return {false, "a plugin is already loaded: " + path_, ""};
  if (std::string refused = Prepare(path); !refused.empty()) return {false, refused, ""};
  const EntryReport report;
  HMODULE module = LoadLibraryW(Wide(path).c_str());
  if (module == nullptr) {
    const DWORD error = GetLastError();
    // A failed attach: the library is gone again, its detach delivered.
    if (error == ERROR_DLL_INIT_FAILED && report.Failure()) return *report.Failure();
    return {false, ErrorText(error), ""};
  }
  mapped_name_ = path;
  // A preview on the machine's clock would answer for another time than the one asked for.
  std::string unfollowed = MovePluginClock(module);
  if (!unfollowed.empty() && platform::ClockIsSimulated()) {
    FreeLibrary(module);
    return {false, "its clock cannot follow the server's simulated clock: " + unfollowed, ""};
  }
  handle_ = module;
  path_ = path;
  clock_unfollowed_ = std::move(unfollowed);
  return {true, "", ""};
}

std::string PluginLoader::Unload() {
  if (handle_ == nullptr) return "";
  const EntryReport report;
  clock_unfollowed_.clear();
  FreeLibrary(static_cast<HMODULE>(std::exchange(handle_, nullptr)));
  return report.Failure() ? report.Failure()->error : "";
}

bool PluginLoader::LastLibraryMapped() const {
  if (mapped_name_.empty()) return false;
  HMODULE module = nullptr;
  return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            Wide(mapped_name_).c_str(), &module) != 0;
}

}  // namespace standin
