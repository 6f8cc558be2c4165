// The loader looks at a library before the system loader maps it: a file that is not whole, or
// not a regular file, is refused with the reason, and the process runs on.
#include "tests/plugin_fixture.h"

#include <elf.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace testing_support {
namespace {

std::string PluginBytes() {
  // Binary mode keeps the bytes exactly as they are on disk, where a text mode could translate
  // some of them.
  std::ifstream in(HOROLANE_PLUGIN_PATH, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The plugin's bytes with `edit` made to a copy of them.
template <typename Edit>
std::string Edited(Edit edit) {
  // The bytes are read afresh for each call, so an edit reaches neither the plugin's file nor
  // another case.
  std::string bytes = PluginBytes();
  edit(bytes);
  return bytes;
}

// The reference points into the string's own buffer: it is valid until the string is resized or
// destroyed, and the string must hold at least the 64 bytes of an ELF64 header.
Elf64_Ehdr& Header(std::string& bytes) { return *reinterpret_cast<Elf64_Ehdr*>(bytes.data()); }

// Expects the bytes of a whole library: the search ends only at a loadable segment that has bytes
// in the file. Requiring p_filesz above 0 matters to the case that sets p_memsz to 0, since only
// then is the file size the larger one.
Elf64_Phdr& FirstLoad(std::string& bytes) {
  auto* segments = reinterpret_cast<Elf64_Phdr*>(bytes.data() + Header(bytes).e_phoff);
  for (int index = 0;; ++index) {
    if (segments[index].p_type == PT_LOAD && segments[index].p_filesz > 0) return segments[index];
  }
}

struct DamagedCase {
  const char* name;
  // A plain function pointer, which a lambda without captures converts to. The plugin is thus read
  // when a test asks for the bytes, not while the table is being initialised.
  std::string (*bytes)();
  const char* reason;  // the start of the loader's reason
};

// The percentage is a template argument so that each cut is a function of its own, which fits the
// pointer in DamagedCase.
template <int Percent>
std::string CutAt() {
  std::string bytes = PluginBytes();
  // Multiplying before dividing keeps the precision; the result rounds down, so 1001 bytes at 25
  // percent leave 250.
  bytes.resize(bytes.size() * Percent / 100);
  return bytes;
}

// The cuts step through the layout: 10 bytes end inside the 16-byte ident, 40 inside the 64-byte
// ELF header, and 100 beyond that header but too early for the program headers. Among the edits, a
// table placed 8 bytes before the end has no room for even one 56-byte entry. An offset of all
// ones makes offset plus size wrap to a small number, which a plain sum would accept as inside the
// file. Section indices run from 0 to e_shnum - 1, so e_shnum itself names no section.
const DamagedCase kDamagedCases[] = {
    {"Empty", [] { return std::string(); }, "not an ELF library"},
    {"InsideTheIdent", [] { return PluginBytes().substr(0, 10); }, "not an ELF library"},
    {"InsideTheElfHeader", [] { return PluginBytes().substr(0, 40); },
     "not whole: the file ends at 40 bytes, inside its ELF header"},
    {"InsideTheProgramHeaders", [] { return PluginBytes().substr(0, 100); },
     "not whole: the file ends at 100 bytes, and its table of program headers"},
    {"CutAt25Percent", CutAt<25>, "not whole: "},
    {"CutAt50Percent", CutAt<50>, "not whole: "},
    {"CutAt75Percent", CutAt<75>, "not whole: "},
    {"CutAt90Percent", CutAt<90>, "not whole: "},
    {"CutAt99Percent", CutAt<99>, "not whole: "},
    {"LastByteCut",
     [] {
       // The smallest possible cut: the loader has to account for the file up to its very last
       // byte.
       std::string bytes = PluginBytes();
       bytes.pop_back();
       return bytes;
     },
     "not whole: "},
    {"ProgramHeaderSizeWrong",
     [] { return Edited([](std::string& b) { Header(b).e_phentsize = 20; }); },
     "its ELF header is inconsistent"},
    {"ProgramHeadersPastTheEnd",
     [] { return Edited([](std::string& b) { Header(b).e_phoff = b.size() - 8; }); },
     "not whole: "},
    {"SegmentPastTheEnd",
     [] { return Edited([](std::string& b) { FirstLoad(b).p_offset = b.size(); }); },
     "not whole: "},
    {"SegmentOffsetWrapsAround",
     [] { return Edited([](std::string& b) { FirstLoad(b).p_offset = ~std::uint64_t{0}; }); },
     "not whole: "},
    {"SegmentLongerInTheFileThanInMemory",
     [] { return Edited([](std::string& b) { FirstLoad(b).p_memsz = 0; }); },
     "its program headers are inconsistent"},
    {"SectionNamesInASectionItLacks",
     [] { return Edited([](std::string& b) { Header(b).e_shstrndx = Header(b).e_shnum; }); },
     "its ELF header is inconsistent"},
    {"NotAnElfFile", [] { return std::string(4096, 'x'); }, "not an ELF library"},
};

class DamagedLibrary : public PluginTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedLibrary, IsRefusedBeforeItIsMappedAndTheWholeOneLoadsAfter) {
  const std::filesystem::path library = ConfigPath().parent_path() / "damaged.so";
  // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
  // before the host reads them.
  std::ofstream(library, std::ios::binary) << GetParam().bytes();
  const std::string prepared = host_.PreparePlugin(library.string());
  EXPECT_TRUE(prepared.starts_with(GetParam().reason)) << prepared;
  // Loading must refuse for the same reason by itself, even though the preparation before it was
  // already refused.
  const standin::LoadOutcome outcome = host_.LoadPlugin(library.string());
  EXPECT_FALSE(outcome.loaded);
  EXPECT_TRUE(outcome.error.starts_with(GetParam().reason)) << outcome.error;
  EXPECT_FALSE(host_.PluginMapped());
  // An empty call list shows that no plugin code got as far as registering anything.
  EXPECT_TRUE(host_.Registry().Calls().empty());
  // The same host then loads the undamaged plugin, so a refusal must leave nothing behind that
  // blocks a later load.
  LoadPlugin();
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedLibrary, ::testing::ValuesIn(kDamagedCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The released library is stripped: its loadable part is nearly all of it, so that a cut
// anywhere from a quarter on falls inside a segment, which faulted once mapped (SIGBUS).
TEST_F(PluginTest, AStrippedLibraryCutAnywhereIsRefused) {
  const std::filesystem::path folder = ConfigPath().parent_path();
  const std::filesystem::path stripped = folder / "stripped.so";
  const std::string strip = "strip -o '" + stripped.string() + "' '" + HOROLANE_PLUGIN_PATH + "'";
  if (std::system(strip.c_str()) != 0) GTEST_SKIP() << "no strip";
  std::ifstream in(stripped, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The uncut stripped file has to load first, or the refusals below could be due to the stripping
  // and not to the cut.
  ASSERT_TRUE(host_.LoadPlugin(stripped.string()).loaded);
  host_.UnloadPlugin();
  for (const int percent : {25, 40, 50, 60, 75, 90}) {
    SCOPED_TRACE(percent);
    const std::filesystem::path cut = folder / ("cut" + std::to_string(percent) + ".so");
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() * percent / 100);
    const standin::LoadOutcome outcome = host_.LoadPlugin(cut.string());
    EXPECT_FALSE(outcome.loaded);
    EXPECT_TRUE(outcome.error.starts_with("not whole: the file ends at ")) << outcome.error;
    // Naming the segment shows that the cut was found there, and not merely in tables that lie
    // after the loadable part.
    EXPECT_NE(outcome.error.find("its loadable segment"), std::string::npos) << outcome.error;
  }
}

// Each would have been copied without end (a device) or waited for a writer (a FIFO).
TEST_F(PluginTest, ALibraryPathThatIsNoRegularFileIsRefusedAtOnce) {
  const std::filesystem::path fifo = ConfigPath().parent_path() / "library.fifo";
  // Nothing ever opens the FIFO for writing, so a loader that simply opened it for reading would
  // hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {std::string("/dev/zero"), fifo.string()}) {
    const standin::LoadOutcome outcome = host_.LoadPlugin(path);
    EXPECT_FALSE(outcome.loaded) << path;
    EXPECT_EQ(outcome.error, "not a regular file (a FIFO, a socket or a device)") << path;
  }
  EXPECT_EQ(host_.LoadPlugin(ConfigPath().parent_path().string()).error, "it is a directory");
}

TEST_F(PluginTest, APreparedCopyIsTheOneLoadedThoughTheFileChangesAfter) {
  const std::filesystem::path library = ConfigPath().parent_path() / "plugin.so";
  std::ofstream(library, std::ios::binary) << PluginBytes();
  ASSERT_EQ(host_.PreparePlugin(library.string()), "");
  // The file is cut in place under the same path. Had LoadPlugin read it again, it would be
  // refused as in the CutAt50Percent case, so success means that the prepared copy was used. CutAt
  // reads the original plugin, not this file, so truncating here does not affect its input.
  std::ofstream(library, std::ios::binary | std::ios::trunc) << CutAt<50>();
  EXPECT_TRUE(host_.LoadPlugin(library.string()).loaded);
}

}  // namespace
}  // namespace testing_support
