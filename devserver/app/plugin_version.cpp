#include "devserver/app/plugin_version.h"

#include "devserver/app/library_version.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

namespace devserver::app {
namespace {

// Far above any plugin (about 1.3 MB for the DLL, 0.1 MB for the stripped .so), far below
// what would strain the machine: a larger file is no plugin.
constexpr std::uintmax_t kLargestLibrary = 256u << 20;

std::string ReadLibrary(const std::string& library) {
  const std::filesystem::path path(library);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) throw std::runtime_error("cannot open it: " + error.message());
  // A FIFO or a device would block the read or never end it.
  if (!std::filesystem::is_regular_file(status)) throw std::runtime_error("not a regular file");
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) throw std::runtime_error("cannot open it: " + error.message());
  if (size > kLargestLibrary) {
    throw std::runtime_error("not a plugin library: " + std::to_string(size) +
                             " bytes, over the 256 MiB any library here takes");
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error(std::string("cannot open it: ") + std::strerror(errno));
  std::string bytes(static_cast<std::size_t>(size), '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

}  // namespace

std::string PluginVersion(const std::string& library) {
  return LibraryVersion(ReadLibrary(library));
}

}  // namespace devserver::app
