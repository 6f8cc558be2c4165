// On Windows the host's library is version.dll, a name Windows' own system library has too: the
// one a plugin's import reaches must be the host's, found in the program's own folder.
#include "host/commands.h"
#include "tests/plugin_fixture.h"

#include <windows.h>

#include <filesystem>
#include <string>

namespace testing_support {
namespace {

std::filesystem::path ModulePath(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return path;
}

HMODULE ModuleOf(const void* address) {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      static_cast<LPCWSTR>(address), &module);
  return module;
}

using HostModule = PluginTest;

TEST_F(HostModule, VersionDllIsTheStandInFromTheProgramsFolder) {
  LoadPlugin();
  const HMODULE host = GetModuleHandleW(L"version.dll");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(ModulePath(host).parent_path(), ModulePath(nullptr).parent_path());
  EXPECT_EQ(ModuleOf(reinterpret_cast<const void*>(&ArkApi::GetCommands)), host);
  // The loaded plugin's import reached it: its command is held by this host.
  EXPECT_TRUE(host_.RunConsole(u"day.set 42"));
  EXPECT_EQ(Day(), 42);
}

}  // namespace
}  // namespace testing_support
