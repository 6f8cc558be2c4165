#include "devserver/app/plugin_version.h"

#include <fmt/format.h>
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace devserver::app {
namespace {

// VS_VERSIONINFO begins with three WORDs and the key L"VS_VERSION_INFO" (16 WCHARs with its
// NUL); its value, the VS_FIXEDFILEINFO, follows at the next 32-bit boundary.
constexpr std::size_t kFixedInfoAt = 40;
constexpr DWORD kFixedInfoSignature = 0xFEEF04BD;

class DataModule {
 public:
  explicit DataModule(const std::string& path)
      : module_(LoadLibraryExW(std::filesystem::path(path).wstring().c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {
    if (module_ == nullptr) {
      throw std::runtime_error(
          fmt::format("cannot open it as a library (Windows error {})", GetLastError()));
    }
  }
  ~DataModule() { FreeLibrary(module_); }
  DataModule(const DataModule&) = delete;
  DataModule& operator=(const DataModule&) = delete;

  HMODULE get() const { return module_; }

 private:
  HMODULE module_;
};

}  // namespace

std::string PluginVersion(const std::string& library) {
  const DataModule module(library);
  // The generic names: RT_VERSION follows UNICODE, and an integer id is the same in both.
  HRSRC found = FindResource(module.get(), MAKEINTRESOURCE(VS_VERSION_INFO), RT_VERSION);
  if (found == nullptr) throw std::runtime_error("records no version (it has no version resource)");
  const auto* bytes =
      static_cast<const unsigned char*>(LockResource(LoadResource(module.get(), found)));
  VS_FIXEDFILEINFO fixed{};
  if (bytes == nullptr || SizeofResource(module.get(), found) < kFixedInfoAt + sizeof fixed) {
    throw std::runtime_error("its version resource is cut short");
  }
  std::memcpy(&fixed, bytes + kFixedInfoAt, sizeof fixed);
  if (fixed.dwSignature != kFixedInfoSignature) {
    throw std::runtime_error("its version resource holds no fixed version");
  }
  return fmt::format("{}.{}.{}", HIWORD(fixed.dwProductVersionMS), LOWORD(fixed.dwProductVersionMS),
                     HIWORD(fixed.dwProductVersionLS));
}

}  // namespace devserver::app
