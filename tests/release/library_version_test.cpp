// The version of a plugin library read from its bytes, on the built plugin of this build
// (the .so on Linux, the DLL on Windows) and on files that are not the plugin.
#include "devserver/app/library_version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

using devserver::app::LibraryVersion;

std::string FileBytes(const char* path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << path;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The reason LibraryVersion gives, or "" when it reads a version.
std::string Refusal(const std::string& bytes) {
  try {
    LibraryVersion(bytes);
    return "";
  } catch (const std::runtime_error& error) {
    return error.what();
  }
}

TEST(LibraryVersion, ReadsTheBuiltPlugin) {
  EXPECT_EQ(LibraryVersion(FileBytes(HOROLANE_PLUGIN_PATH)), HOROLANE_VERSION_TEXT);
}

struct RefusedBytes {
  const char* name;
  std::string bytes;
  const char* reason;
};

TEST(LibraryVersion, RefusesWhatIsNotTheVersionedPlugin) {
  const RefusedBytes cases[] = {
      {"another library", FileBytes(HOROLANE_UNVERSIONED_PATH), "records no version"},
      {"a text file", FileBytes(HOROLANE_TEXT_PATH), "not a library"},
      {"an empty file", "", "not a library"},
      {"a DOS header alone", "MZ", "cut short"},
      {"an ELF magic alone",
       "\x7f"
       "ELF",
       "cut short"},
      {"a PE offset past the end", std::string("MZ") + std::string(58, '\0') + "\xff\xff\xff\x7f",
       "cut short"},
  };
  for (const RefusedBytes& test : cases) {
    EXPECT_NE(Refusal(test.bytes).find(test.reason), std::string::npos)
        << test.name << ": " << Refusal(test.bytes);
  }
}

// Every cut through the headers, then cuts at steps through the rest: each is refused with a
// reason, none read past the end (the sanitizer builds would say) or taken for whole.
TEST(LibraryVersion, RefusesThePluginCutAtAnyLength) {
  const std::string whole = FileBytes(HOROLANE_PLUGIN_PATH);
  const std::size_t headers = std::min<std::size_t>(whole.size(), 8192);
  for (std::size_t length = 0; length < whole.size(); length += length < headers ? 1 : 4099) {
    const std::string refusal = Refusal(whole.substr(0, length));
    ASSERT_FALSE(refusal.empty()) << "cut at " << length << " of " << whole.size();
  }
  EXPECT_FALSE(Refusal(whole.substr(0, whole.size() - 1)).empty()) << "its last byte missing";
}

}  // namespace
