/*
 * Reads the version a plugin library records about itself straight from its bytes, without loading
 * it, and throws a std::runtime_error with the reason when it cannot. The first bytes choose the
 * path: an ELF file is searched for a package note holding JSON, a PE file for its version
 * resource. Both paths go through one bounded reader and check that the parts the headers describe
 * lie within the file before they look for the version, so a truncated library is refused even if
 * its version is readable.
 */
#include "devserver/app/library_version.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace devserver::app {
namespace {

// Being noreturn, it can end a function that returns a value, as in ElfVersion and FileOffset.
[[noreturn]] void Refuse(const std::string& reason) { throw std::runtime_error(reason); }

// Little-endian reads, bounded: an offset past the end is a file cut short.
class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}

  bool Has(std::uint64_t at, std::uint64_t size) const {
    // Subtracting, rather than adding at and size, avoids wrap-around with huge values from a
    // corrupt header. With 10 bytes and at = 8, size 2 passes and size 3 fails.
    return at <= bytes_.size() && size <= bytes_.size() - at;
  }
  std::uint64_t Read(std::uint64_t at, int size) const {
    if (!Has(at, static_cast<std::uint64_t>(size)))
      Refuse("it is cut short (headers past its end)");
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
      // Runs from the last byte down, so bytes 34 12 give 0x1234; the unsigned cast keeps bytes
      // above 0x7f from being sign-extended.
      value = (value << 8) | static_cast<unsigned char>(bytes_[at + static_cast<std::uint64_t>(i)]);
    }
    return value;
  }
  std::uint16_t U16(std::uint64_t at) const { return static_cast<std::uint16_t>(Read(at, 2)); }
  std::uint32_t U32(std::uint64_t at) const { return static_cast<std::uint32_t>(Read(at, 4)); }
  std::uint64_t U64(std::uint64_t at) const { return Read(at, 8); }
  // Several callers drop the result and call this only for its bounds check. The view points into
  // the caller's bytes and copies nothing.
  std::string_view Slice(std::uint64_t at, std::uint64_t size) const {
    if (!Has(at, size)) Refuse("it is cut short (a part reaches past its end)");
    return bytes_.substr(at, size);
  }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::string_view bytes_;
};

// ---- ELF ----

constexpr std::uint32_t kPackageMetadataNote = 0xcafe1a7e;  // NT_FDO_PACKAGING_METADATA
constexpr std::uint32_t kNoteSegment = 4;                   // PT_NOTE
constexpr std::uint32_t kNoteSection = 7;                   // SHT_NOTE
constexpr std::uint32_t kEmptySection = 8;                  // SHT_NOBITS

std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment) {
  // With alignment 4, 13 becomes 16 and 16 stays 16.
  return (value + alignment - 1) / alignment * alignment;
}

// The description of the first FDO package metadata note in `notes`.
std::optional<std::string_view> PackageNote(std::string_view notes, std::uint64_t alignment) {
  const Bytes bytes(notes);
  for (std::uint64_t at = 0; bytes.Has(at, 12);) {
    const std::uint64_t name_size = bytes.U32(at);
    const std::uint64_t desc_size = bytes.U32(at + 4);
    const std::uint32_t type = bytes.U32(at + 8);
    const std::uint64_t name_at = at + 12;
    // Padding counts from the start of the notes: a note at 0 with the 4-byte name "FDO" and its
    // NUL has its description at 16.
    const std::uint64_t desc_at = AlignUp(name_at + name_size, alignment);
    const std::string_view name = bytes.Slice(name_at, name_size);
    const std::string_view desc = bytes.Slice(desc_at, desc_size);
    if (type == kPackageMetadataNote && name.substr(0, name.find('\0')) == "FDO") {
      return desc.substr(0, desc.find('\0'));
    }
    // The padded offset may land past the end after the last note; Has then fails and the loop
    // stops.
    at = AlignUp(desc_at + desc_size, alignment);
  }
  return std::nullopt;
}

// Returns the note's JSON text, not yet the version; VersionFromPackageNote takes the version out
// of it.
std::string ElfVersion(const Bytes& file) {
  const unsigned char elf_class = static_cast<unsigned char>(file.Slice(4, 1)[0]);
  if (elf_class != 1 && elf_class != 2) Refuse("an ELF file of an unknown class");
  if (file.Slice(5, 1)[0] != 1) Refuse("a big-endian ELF file, which no plugin here is");
  const bool wide = elf_class == 2;
  // Address-sized fields take 8 bytes in a 64-bit file and 4 in a 32-bit one, which also shifts
  // the offsets of the fields after them.
  const auto word = [&](std::uint64_t at) { return wide ? file.U64(at) : file.U32(at); };
  // Sections first, only to see that the file is whole: its table and every section's data
  // within it (SHT_NOBITS occupies nothing).
  const std::uint64_t sh_at = word(wide ? 40 : 32);
  const std::uint16_t sh_size = file.U16(wide ? 58 : 46);
  const std::uint16_t sh_count = file.U16(wide ? 60 : 48);
  // Widened before multiplying, since two 16-bit values multiply as int and 65535 * 65535 would
  // overflow it.
  file.Slice(sh_at, std::uint64_t{sh_count} * sh_size);
  for (std::uint64_t i = 0; i < sh_count; ++i) {
    const std::uint64_t header = sh_at + i * sh_size;
    if (file.U32(header + 4) == kEmptySection) continue;
    file.Slice(word(header + (wide ? 24 : 16)), word(header + (wide ? 32 : 20)));
  }
  // Program headers first: a stripped library keeps its notes' segment. A segment that
  // reaches past the file's end is a library cut short, whatever its notes say.
  const std::uint64_t ph_at = word(wide ? 32 : 28);
  const std::uint16_t ph_size = file.U16(wide ? 54 : 42);
  const std::uint16_t ph_count = file.U16(wide ? 56 : 44);
  file.Slice(ph_at, std::uint64_t{ph_count} * ph_size);
  std::optional<std::string_view> found;
  for (std::uint64_t i = 0; i < ph_count; ++i) {
    const std::uint64_t header = ph_at + i * ph_size;
    // The two classes order this header differently: the 64-bit one puts its flags before the
    // offset, so the offset is at 8 rather than 4.
    const std::uint64_t offset = wide ? file.U64(header + 8) : file.U32(header + 4);
    const std::uint64_t size = wide ? file.U64(header + 32) : file.U32(header + 16);
    const std::string_view segment = file.Slice(offset, size);
    // The loop goes on after a note is found so that the remaining segments still pass the bounds
    // check above.
    if (file.U32(header) != kNoteSegment || found) continue;
    const std::uint64_t align = wide ? file.U64(header + 48) : file.U32(header + 28);
    // Alignments other than 8, including 0 and 1, are read as 4, so AlignUp never divides by zero.
    found = PackageNote(segment, align == 8 ? 8 : 4);
  }
  if (found) return std::string(*found);
  // Reached only when no note segment held the package note; the sections may still have it.
  for (std::uint64_t i = 0; i < sh_count; ++i) {
    const std::uint64_t header = sh_at + i * sh_size;
    if (file.U32(header + 4) != kNoteSection) continue;
    const std::uint64_t offset = word(header + (wide ? 24 : 16));
    const std::uint64_t size = word(header + (wide ? 32 : 20));
    const std::uint64_t align = word(header + (wide ? 48 : 32));
    if (auto note = PackageNote(file.Slice(offset, size), align == 8 ? 8 : 4)) {
      return std::string(*note);
    }
  }
  Refuse("records no version (it has no package metadata note)");
}

std::string VersionFromPackageNote(const std::string& metadata) {
  // With exceptions off, malformed JSON yields a discarded value that is not an object, so each
  // lookup gives "" and the name check refuses it.
  const auto json = nlohmann::json::parse(metadata, nullptr, false);
  const auto text = [&json](const char* key) -> std::string {
    if (!json.is_object() || !json.contains(key) || !json[key].is_string()) return "";
    return json[key].get<std::string>();
  };
  if (text("name") != "Horolane") {
    Refuse("not the Horolane plugin (its package note names \"" + text("name") + "\")");
  }
  if (text("version").empty()) Refuse("its package note holds no version");
  return text("version");
}

// ---- PE ----

constexpr std::uint32_t kVersionResourceType = 16;  // RT_VERSION
constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t kSubdirectory = 0x80000000;

// The constructor checks the headers and section data and keeps only what later lookups need. It
// holds a reference to the reader, which must outlive it.
class PeImage {
 public:
  explicit PeImage(const Bytes& file) : file_(file) {
    const std::uint32_t pe_at = file.U32(0x3c);
    if (file.Slice(pe_at, 4) != std::string_view("PE\0\0", 4)) Refuse("not a PE library");
    const std::uint16_t section_count = file.U16(pe_at + 6);
    const std::uint16_t optional_size = file.U16(pe_at + 20);
    // The 4-byte signature and the 20-byte file header come first.
    const std::uint64_t optional_at = pe_at + 24;
    const std::uint16_t magic = file.U16(optional_at);
    if (magic != 0x10b && magic != 0x20b) Refuse("a PE file of an unknown kind");
    const std::uint64_t directories_at = optional_at + (magic == 0x20b ? 112 : 96);
    const std::uint32_t directory_count = file.U32(directories_at - 4);
    // The resource directory is the third 8-byte entry, so it needs a count above 2 and 24 bytes
    // within the optional header; otherwise the address stays 0, meaning no resources.
    if (directory_count > 2 && directories_at + 24 <= optional_at + optional_size) {
      resources_rva_ = file.U32(directories_at + 16);
    }
    sections_at_ = optional_at + optional_size;
    section_count_ = section_count;
    file.Slice(sections_at_, section_count_ * 40);
    // A section whose data, or a symbol table (of an unstripped DLL) that reaches past the
    // file's end is a DLL cut short.
    for (std::uint64_t i = 0; i < section_count_; ++i) {
      const std::uint64_t header = sections_at_ + i * 40;
      file.Slice(file.U32(header + 20), file.U32(header + 16));
    }
    const std::uint32_t symbols_at = file.U32(pe_at + 12);
    if (symbols_at != 0) {
      // Symbols take 18 bytes each, and the string table follows them, beginning with its own
      // size.
      const std::uint64_t strings_at = symbols_at + std::uint64_t{file.U32(pe_at + 16)} * 18;
      file.Slice(strings_at, file.U32(strings_at));
    }
  }

  // The resource tree's start in the file, or none.
  std::optional<std::uint64_t> ResourcesAt() const {
    if (resources_rva_ == 0) return std::nullopt;
    return FileOffset(resources_rva_);
  }

  // Maps an address in the loaded image to a file position: with a section loaded at 0x3000 and
  // stored at 0x1200, 0x3010 gives 0x1210.
  std::uint64_t FileOffset(std::uint32_t rva) const {
    for (std::uint64_t i = 0; i < section_count_; ++i) {
      const std::uint64_t header = sections_at_ + i * 40;
      const std::uint32_t virtual_size = file_.U32(header + 8);
      const std::uint32_t virtual_at = file_.U32(header + 12);
      const std::uint32_t raw_size = file_.U32(header + 16);
      const std::uint32_t raw_at = file_.U32(header + 20);
      const std::uint32_t extent = virtual_size > raw_size ? virtual_size : raw_size;
      if (rva >= virtual_at && rva - virtual_at < extent) {
        // Past the stored size the section exists only in memory, so there are no file bytes to
        // read.
        if (rva - virtual_at >= raw_size) Refuse("its resources lie outside the file's data");
        return static_cast<std::uint64_t>(raw_at) + (rva - virtual_at);
      }
    }
    Refuse("its resource directory points outside every section");
  }

 private:
  const Bytes& file_;
  std::uint32_t resources_rva_ = 0;
  std::uint64_t sections_at_ = 0;
  std::uint64_t section_count_ = 0;
};

// The entry of the resource directory at `directory` whose id is `id` (or the first, for
// none), as an offset from the tree's start with its subdirectory bit.
std::optional<std::uint32_t> ResourceEntry(const Bytes& file, std::uint64_t directory,
                                           std::optional<std::uint32_t> id) {
  // Named entries and numbered ones are counted separately but lie in one table after the 16-byte
  // directory header.
  const std::uint64_t count =
      static_cast<std::uint64_t>(file.U16(directory + 12)) + file.U16(directory + 14);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t entry = directory + 16 + i * 8;
    if (!id || file.U32(entry) == *id) return file.U32(entry + 4);
  }
  return std::nullopt;
}

// The UTF-16 text "ProductName"'s value in a version resource, ASCII only, or "".
std::string ProductName(std::string_view resource) {
  const std::u16string key = u"ProductName";
  std::string pattern;
  for (char16_t c : key) pattern += {static_cast<char>(c), '\0'};
  // The terminating NUL belongs to the pattern, so a longer key that merely starts with this one
  // does not match.
  pattern += std::string(2, '\0');
  const std::size_t found = resource.find(pattern);
  if (found == std::string_view::npos) return "";
  // The value starts on a 32-bit boundary within the resource: a key found at 150 ends at 174, and
  // its value begins at 176.
  std::size_t at = AlignUp(found + pattern.size(), 4);
  std::string name;
  // Stops at the NUL, at a character with a non-zero high byte, or at the end of the resource.
  for (; at + 1 < resource.size() && resource[at + 1] == '\0' && resource[at] != '\0'; at += 2) {
    name += resource[at];
  }
  return name;
}

std::string PeVersion(const Bytes& file) {
  const PeImage image(file);
  const std::optional<std::uint64_t> tree = image.ResourcesAt();
  if (!tree) Refuse("records no version (it has no resources)");
  std::uint64_t directory = *tree;
  std::optional<std::uint32_t> entry;
  // Type, name, language: three levels down to the data entry.
  for (int level = 0; level < 3; ++level) {
    entry = ResourceEntry(
        file, directory,
        level == 0 ? std::optional<std::uint32_t>(kVersionResourceType) : std::nullopt);
    if (!entry) Refuse("records no version (it has no version resource)");
    const bool subdirectory = (*entry & kSubdirectory) != 0;
    // The first two levels must lead to a subdirectory and the third to data; anything else is
    // refused.
    if (subdirectory != (level < 2)) Refuse("its resource directory is inconsistent");
    // Offsets count from the root of the tree, not from the current directory: 0x80000018 leads to
    // the root plus 0x18.
    directory = *tree + (*entry & ~kSubdirectory);
  }
  const std::uint64_t data_entry = directory;
  const std::string_view resource =
      file.Slice(image.FileOffset(file.U32(data_entry)), file.U32(data_entry + 4));
  const Bytes version(resource);
  // VS_VERSIONINFO: three WORDs, the key L"VS_VERSION_INFO" with its NUL, padding to 32 bits,
  // then the fixed part.
  if (!version.Has(0, 40 + 24) || version.U16(2) < 52) {
    Refuse("its version resource holds no fixed version");
  }
  if (version.U32(40) != kFixedInfoSignature) Refuse("its version resource holds no fixed version");
  const std::string product = ProductName(resource);
  if (product != "Horolane") {
    Refuse("not the Horolane plugin (its version resource names \"" + product + "\")");
  }
  // The product version is four 16-bit parts, of which the last is dropped: 0x00010004 and
  // 0x00020000 give 1.4.2.
  const std::uint32_t most = version.U32(40 + 16);
  const std::uint32_t least = version.U32(40 + 20);
  return std::to_string(most >> 16) + "." + std::to_string(most & 0xffff) + "." +
         std::to_string(least >> 16);
}

}  // namespace

std::string LibraryVersion(std::string_view bytes) {
  const Bytes file(bytes);
  // The literal is split because E is a hex digit and would otherwise be taken into the escape.
  // Input shorter than four bytes simply compares unequal.
  if (bytes.substr(0, 4) ==
      "\x7f"
      "ELF")
    return VersionFromPackageNote(ElfVersion(file));
  if (bytes.substr(0, 2) == "MZ") return PeVersion(file);
  Refuse("not a library (neither an ELF nor a PE file)");
}

}  // namespace devserver::app
