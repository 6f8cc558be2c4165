#include "devserver/rcon/trusted_file.h"

#include <asio/ip/address.hpp>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <system_error>

namespace devserver::rcon {
namespace {

constexpr const char* kHeading =
    "# horolane-devserver: addresses that have logged in over RCON, the least recent first";
// An address key is at most an IPv6 /64's 43 characters; a line longer than this is not one.
constexpr std::size_t kLongestLine = 64;

std::filesystem::path FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::filesystem::path(value)
                                            : std::filesystem::path();
}

// Ours alone when we make it: which addresses an administrator logs in from is nobody else's
// business. A folder that was there already is the administrator's to set; the file in it is
// private all the same.
void MakePrivateDir(const std::filesystem::path& dir) {
  if (!std::filesystem::create_directories(dir)) return;
#if !defined(_WIN32)
  if (chmod(dir.c_str(), 0700) != 0) {
    throw std::system_error(errno, std::generic_category(), "chmod " + dir.string());
  }
#endif
}

void WriteWhole(const std::filesystem::path& file, const std::string& text) {
#if defined(_WIN32)
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  out.flush();
  if (!out) throw std::runtime_error("cannot write " + file.string());
#else
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "open " + file.string());
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      const int error = errno;
      close(fd);
      throw std::system_error(error, std::generic_category(), "write " + file.string());
    }
    done += static_cast<std::size_t>(wrote);
  }
  const bool synced = fsync(fd) == 0;
  const int error = errno;
  if (close(fd) != 0 || !synced) {
    throw std::system_error(synced ? errno : error, std::generic_category(),
                            "fsync " + file.string());
  }
#endif
}

// Over the old file in one step, so that a reader sees the old list or the new one.
void ReplaceWith(const std::filesystem::path& from, const std::filesystem::path& to) {
#if defined(_WIN32)
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ==
      0) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                            "rename " + from.string());
  }
#else
  std::filesystem::rename(from, to);
#endif
}

}  // namespace

std::filesystem::path DefaultRconStateDir() {
  if (auto state = FromEnvironment("XDG_STATE_HOME"); !state.empty()) {
    return state / "horolane-devserver";
  }
#if defined(_WIN32)
  if (auto local = FromEnvironment("LOCALAPPDATA"); !local.empty()) {
    return local / "horolane-devserver";
  }
#endif
  if (auto home = FromEnvironment("HOME"); !home.empty()) {
    return home / ".local" / "state" / "horolane-devserver";
  }
  return {};
}

bool IsAddressKey(const std::string& text) {
  std::error_code error;
  if (text.ends_with("/64")) {
    const auto address = asio::ip::make_address_v6(text.substr(0, text.size() - 3), error);
    if (error || address.to_string() + "/64" != text) return false;
    const auto bytes = address.to_bytes();
    return std::all_of(bytes.begin() + 8, bytes.end(), [](unsigned char b) { return b == 0; });
  }
  const auto address = asio::ip::make_address_v4(text, error);
  return !error && address.to_string() == text;
}

TrustedFile::TrustedFile(std::filesystem::path dir, std::size_t capacity, spdlog::logger& log)
    : dir_(std::move(dir)), capacity_(capacity), log_(log) {}

std::vector<std::string> TrustedFile::Load() {
  if (!Enabled()) return {};
  std::ifstream in(Path(), std::ios::binary);
  if (!in) return {};
  std::deque<std::string> kept;
  long long left_out = 0;
  // Never more than the lines a full list takes, whatever the file's size.
  const std::size_t max_lines = 4 * capacity_ + 16;
  std::string line;
  for (std::size_t lines = 0; lines < max_lines && std::getline(in, line); ++lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    if (line.size() > kLongestLine || !IsAddressKey(line)) {
      ++left_out;
      continue;
    }
    // A repeat is that address more recent.
    if (const auto found = std::find(kept.begin(), kept.end(), line); found != kept.end()) {
      kept.erase(found);
    }
    kept.push_back(line);
    if (kept.size() > capacity_) kept.pop_front();
  }
  if (left_out > 0) {
    log_.warn("RCON: {} lines of {} are not addresses and were left out", left_out,
              Path().string());
  }
  return {kept.begin(), kept.end()};
}

void TrustedFile::Save(const std::vector<std::string>& addresses) {
  if (!Enabled()) return;
  std::string text = std::string(kHeading) + "\n";
  const std::size_t skip = addresses.size() > capacity_ ? addresses.size() - capacity_ : 0;
  for (std::size_t i = skip; i < addresses.size(); ++i) text += addresses[i] + "\n";
#if defined(_WIN32)
  const int pid = _getpid();
#else
  const int pid = static_cast<int>(getpid());
#endif
  // Of this process alone: two servers of one user share the folder.
  const std::filesystem::path partial = Path().string() + "." + std::to_string(pid) + ".partial";
  try {
    MakePrivateDir(dir_);
    WriteWhole(partial, text);
    ReplaceWith(partial, Path());
    warned_ = false;
  } catch (const std::exception& error) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    // Once until it works again: a full disk must not fill the log at every login.
    if (!warned_) {
      log_.warn("RCON: cannot keep the addresses that logged in for the next run: {}",
                error.what());
    }
    warned_ = true;
  }
}

}  // namespace devserver::rcon
