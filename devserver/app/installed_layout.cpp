/*
 * Asks the operating system where the running executable lies and uses its folder to choose
 * between two sets of default paths, falling back to the build's when a step fails.
 */
#include "devserver/app/installed_layout.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#include <filesystem>
#include <system_error>

namespace devserver::app {
namespace {

// Empty when the system does not say.
std::filesystem::path ExecutableFolder() {
#if defined(_WIN32)
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // A length equal to the buffer's size means the path was cut short, so it counts as unknown.
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  return std::filesystem::path(path).parent_path();
#else
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
#endif
}

}  // namespace

Placement DefaultPlacement(const Placement& built, const Placement& installed) {
  const std::filesystem::path folder = ExecutableFolder();
  if (folder.empty()) return built;
  const std::filesystem::path plugin = (folder / installed.plugin).lexically_normal();
  std::error_code error;
  // With the error code, a path that cannot be examined selects `built` instead of throwing.
  if (!std::filesystem::is_regular_file(plugin, error)) return built;
  return {(folder / installed.server_dir).lexically_normal().string(), plugin.string()};
}

}  // namespace devserver::app
