/*
 * Picks the default server directory and plugin from where the executable lies: a placement file
 * beside it wins, then the installed paths joined to its folder. When that folder is unknown, the
 * installed paths come back unchanged.
 */
#include "devserver/app/installed_layout.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace devserver::app {
namespace {

// Empty when the system does not say.
std::filesystem::path ExecutableFolder() {
#if defined(_WIN32)
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // A length that fills the buffer means a truncated path, which counts as unknown.
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  return std::filesystem::path(path).parent_path();
#else
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
#endif
}

// The two lines of the build tree's file, when it is there and holds them.
std::optional<Placement> BuildTreePlacement(const std::filesystem::path& folder) {
  std::ifstream file(folder / kBuildTreePlacementFile);
  Placement placement;
  // A file with only one of the two lines counts as absent.
  if (!std::getline(file, placement.server_dir) || !std::getline(file, placement.plugin)) {
    return std::nullopt;
  }
  return placement;
}

}  // namespace

Placement DefaultPlacement(const Placement& installed) {
  const std::filesystem::path folder = ExecutableFolder();
  if (folder.empty()) return installed;
  if (std::optional<Placement> built = BuildTreePlacement(folder)) return *built;
  // Normalizing folds the joined path: /usr/bin with ../lib/horolane becomes /usr/lib/horolane.
  return {(folder / installed.server_dir).lexically_normal().string(),
          (folder / installed.plugin).lexically_normal().string()};
}

}  // namespace devserver::app
