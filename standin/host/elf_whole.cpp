/*
 * Checks an ELF file's headers against its size and returns the first fault found as text, or an
 * empty string. The identification bytes come first, because they settle the byte order and the
 * 32- or 64-bit layout in which everything after them is read. The templates then take that layout
 * through the file header, the segments and, only if those pass, the sections. Each table is
 * bounds-checked before it is read, and its entries are then checked against the same size.
 */
#include "elf_whole.h"

#include <elf.h>
#include <unistd.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace standin {
namespace {

// Succeeds only when all the bytes arrive: a short pread continues where it stopped, and reaching
// the end of the file early is a failure. The descriptor's own file position stays untouched.
bool Read(int fd, void* into, std::size_t count, std::uint64_t at) {
  auto* bytes = static_cast<char*>(into);
  while (count > 0) {
    const ssize_t got = pread(fd, bytes, count, static_cast<off_t>(at));
    if (got <= 0) return false;
    bytes += got;
    at += static_cast<std::uint64_t>(got);
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

// Whether [offset, offset + count) lies within the file, without overflow.
bool Within(std::uint64_t offset, std::uint64_t count, std::uint64_t size) {
  // The first test keeps the subtraction from wrapping. With size 100, offset 90 and count 20, 20
  // exceeds the 10 bytes left, so the range is refused; an empty range at offset 100 is accepted.
  return offset <= size && count <= size - offset;
}

std::string PastTheEnd(std::string_view what, std::uint64_t offset, std::uint64_t count,
                       std::uint64_t size) {
  return "not whole: the file ends at " + std::to_string(size) + " bytes, and " +
         std::string(what) + " takes bytes " + std::to_string(offset) + " to " +
         std::to_string(offset + count) + " (cut short in a copy?)";
}

struct Elf32 {
  using Ehdr = Elf32_Ehdr;
  using Phdr = Elf32_Phdr;
  using Shdr = Elf32_Shdr;
};
struct Elf64 {
  using Ehdr = Elf64_Ehdr;
  using Phdr = Elf64_Phdr;
  using Shdr = Elf64_Shdr;
};

template <typename Class>
std::string SegmentsDamage(int fd, const typename Class::Ehdr& header, std::uint64_t size) {
  using Phdr = typename Class::Phdr;
  if (header.e_phnum == 0) return "not a library: it has no program headers";
  if (header.e_phentsize != sizeof(Phdr)) return "its ELF header is inconsistent";
  // Widened before multiplying; a 16-bit count times a small entry size cannot overflow 64 bits.
  const std::uint64_t table = std::uint64_t{header.e_phnum} * sizeof(Phdr);
  if (!Within(header.e_phoff, table, size))
    return PastTheEnd("its table of program headers", header.e_phoff, table, size);
  std::vector<Phdr> segments(header.e_phnum);
  if (!Read(fd, segments.data(), table, header.e_phoff))
    return "its program headers cannot be read";
  for (std::size_t index = 0; index < segments.size(); ++index) {
    const Phdr& segment = segments[index];
    // A loadable segment may be larger in memory than in the file, the rest being zero-filled, but
    // never smaller.
    if (segment.p_type == PT_LOAD && segment.p_filesz > segment.p_memsz)
      return "its program headers are inconsistent: segment " + std::to_string(index) +
             " holds more of the file than of memory";
    if (!Within(segment.p_offset, segment.p_filesz, size)) {
      return PastTheEnd((segment.p_type == PT_LOAD ? "its loadable segment " : "its segment ") +
                            std::to_string(index),
                        segment.p_offset, segment.p_filesz, size);
    }
  }
  return "";
}

template <typename Class>
std::string SectionsDamage(int fd, const typename Class::Ehdr& header, std::uint64_t size) {
  using Shdr = typename Class::Shdr;
  if (header.e_shoff == 0) return "";  // no section headers: a loader needs none
  if (header.e_shentsize != sizeof(Shdr)) return "its ELF header is inconsistent";
  // A count of 0 with a table: the count is in the first entry's size (very many sections).
  std::uint64_t count = header.e_shnum;
  if (count == 0) {
    Shdr first{};
    if (!Within(header.e_shoff, sizeof(Shdr), size))
      return PastTheEnd("its table of section headers", header.e_shoff, sizeof(Shdr), size);
    if (!Read(fd, &first, sizeof(Shdr), header.e_shoff))
      return "its section headers cannot be read";
    count = first.sh_size;
  }
  const std::uint64_t table = count * sizeof(Shdr);
  // The division comes first because the product above can wrap: 2^58 entries of 64 bytes give a
  // table of 0 bytes, which would pass the range test alone. It also bounds the vector's
  // allocation by the file's size.
  if (count > size / sizeof(Shdr) || !Within(header.e_shoff, table, size))
    return PastTheEnd("its table of section headers", header.e_shoff, table, size);
  // SHN_XINDEX is a marker that the real index is kept elsewhere, so it is not compared with the
  // count.
  if (header.e_shstrndx != SHN_UNDEF && header.e_shstrndx != SHN_XINDEX &&
      header.e_shstrndx >= count)
    return "its ELF header is inconsistent: the section names lie in a section it lacks";
  std::vector<Shdr> sections(count);
  if (!Read(fd, sections.data(), table, header.e_shoff))
    return "its section headers cannot be read";
  for (std::size_t index = 0; index < sections.size(); ++index) {
    const Shdr& section = sections[index];
    // SHT_NOBITS sections such as .bss occupy no file bytes whatever their size says, and a null
    // entry's size may be the section count read above.
    if (section.sh_type == SHT_NOBITS || section.sh_type == SHT_NULL) continue;
    if (!Within(section.sh_offset, section.sh_size, size))
      return PastTheEnd("its section " + std::to_string(index), section.sh_offset, section.sh_size,
                        size);
  }
  return "";
}

template <typename Class>
std::string Damage(int fd, std::uint64_t size) {
  typename Class::Ehdr header{};
  if (size < sizeof(header))
    return "not whole: the file ends at " + std::to_string(size) + " bytes, inside its ELF header";
  if (!Read(fd, &header, sizeof(header), 0)) return "its ELF header cannot be read";
  // A larger header size is accepted; only the known fields are read.
  if (header.e_ehsize < sizeof(header)) return "its ELF header is inconsistent";
  std::string damage = SegmentsDamage<Class>(fd, header, size);
  if (damage.empty()) damage = SectionsDamage<Class>(fd, header, size);
  return damage;
}

}  // namespace

std::string ElfDamage(int fd, std::uint64_t size) {
  unsigned char ident[EI_NIDENT] = {};
  if (size < EI_NIDENT || !Read(fd, ident, EI_NIDENT, 0) ||
      std::memcmp(ident, ELFMAG, SELFMAG) != 0) {
    return "not an ELF library";
  }
  constexpr unsigned char kNative =
      __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
  if (ident[EI_DATA] != kNative) return "not a library for this machine: its byte order differs";
  if (ident[EI_CLASS] == ELFCLASS64) return Damage<Elf64>(fd, size);
  if (ident[EI_CLASS] == ELFCLASS32) return Damage<Elf32>(fd, size);
  return "not an ELF library: its class is neither 32 nor 64 bits";
}

}  // namespace standin
