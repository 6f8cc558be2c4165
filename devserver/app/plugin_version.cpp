/*
 * Reads the plugin's version from an ELF library's package note without loading the library.
 * PluginVersion opens the file through ElfFile, which owns the descriptor and the libelf handle,
 * takes the note's text from PackageMetadata and looks up name and version in it as JSON. A step
 * that fails throws std::runtime_error with the reason but not the path, which is left to the
 * caller.
 */
#include "devserver/app/plugin_version.h"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace devserver::app {
namespace {

// NT_FDO_PACKAGING_METADATA, owned by "FDO": newer <elf.h> than this machine's name it.
constexpr std::uint32_t kPackageMetadataNote = 0xcafe1a7e;
constexpr std::string_view kNoteOwner = "FDO";

class ElfFile {
 public:
  // Non-blocking, and only a regular file read: a FIFO would wait for a writer in the open.
  explicit ElfFile(const std::string& path)
      : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    if (fd_ < 0) throw std::runtime_error(std::string("cannot open it: ") + std::strerror(errno));
    struct stat status {};
    if (fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
      // A destructor does not run when its constructor throws, so the descriptor is released here;
      // elf_ is still null and Close skips it.
      Close();
      throw std::runtime_error("not a regular file (a FIFO, a socket, a device or a directory)");
    }
    // libelf requires this call before elf_begin, which fails without it.
    elf_version(EV_CURRENT);
    elf_ = elf_begin(fd_, ELF_C_READ, nullptr);
    if (elf_ == nullptr || elf_kind(elf_) != ELF_K_ELF) {
      Close();
      throw std::runtime_error("not an ELF library");
    }
  }
  ~ElfFile() { Close(); }
  ElfFile(const ElfFile&) = delete;
  ElfFile& operator=(const ElfFile&) = delete;

  Elf* get() const { return elf_; }

 private:
  void Close() {
    // The handle ends before the descriptor it reads from is closed.
    if (elf_ != nullptr) elf_end(elf_);
    if (fd_ >= 0) close(fd_);
    elf_ = nullptr;
    fd_ = -1;
  }

  int fd_;
  Elf* elf_ = nullptr;
};

// The text of the first matching note, copied because libelf's buffer goes with the handle; none
// when no section holds one.
std::optional<std::string> PackageMetadata(Elf* elf) {
  for (Elf_Scn* section = elf_nextscn(elf, nullptr); section != nullptr;
       section = elf_nextscn(elf, section)) {
    GElf_Shdr header;
    if (gelf_getshdr(section, &header) == nullptr || header.sh_type != SHT_NOTE) continue;
    Elf_Data* data = elf_getdata(section, nullptr);
    if (data == nullptr || data->d_buf == nullptr) continue;
    const char* bytes = static_cast<const char*>(data->d_buf);
    GElf_Nhdr note;
    std::size_t name_at = 0;
    std::size_t desc_at = 0;
    for (std::size_t at = 0, next = 0;
         (next = gelf_getnote(data, at, &note, &name_at, &desc_at)) != 0; at = next) {
      // n_namesz counts the terminating NUL: "FDO" is stored as four bytes, so the owner is cut at
      // its first NUL before the comparison.
      const std::string_view owner(bytes + name_at, note.n_namesz);
      if (note.n_type != kPackageMetadataNote || owner.substr(0, owner.find('\0')) != kNoteOwner) {
        continue;
      }
      // The text may end in NUL padding.
      return std::string(bytes + desc_at, strnlen(bytes + desc_at, note.n_descsz));
    }
  }
  return std::nullopt;
}

}  // namespace

std::string PluginVersion(const std::string& library) {
  const ElfFile file(library);
  const std::optional<std::string> metadata = PackageMetadata(file.get());
  if (!metadata) throw std::runtime_error("records no version (it has no package metadata note)");
  // With exceptions off, malformed text gives a discarded value, which is no object: text() then
  // returns "" and the name check below refuses the file.
  const auto json = nlohmann::json::parse(*metadata, nullptr, false);
  const auto text = [&json](const char* key) -> std::string {
    if (!json.is_object() || !json.contains(key) || !json[key].is_string()) return "";
    return json[key].get<std::string>();
  };
  if (text("name") != "Horolane") {
    throw std::runtime_error("not the Horolane plugin (its package note names \"" + text("name") +
                             "\")");
  }
  if (text("version").empty()) throw std::runtime_error("its package note holds no version");
  return text("version");
}

}  // namespace devserver::app
