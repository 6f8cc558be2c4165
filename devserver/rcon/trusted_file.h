#pragma once

#include <spdlog/logger.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace devserver::rcon {

// Where the addresses that have logged in over RCON are kept between runs: the server's own
// state, outside any server folder. $XDG_STATE_HOME/horolane-devserver, else
// ~/.local/state/horolane-devserver (on Windows %LOCALAPPDATA%\horolane-devserver); empty
// when none of these is set.
std::filesystem::path DefaultRconStateDir();

// The file of addresses that have logged in, one address key a line, the least recent first.
// It is private (the file 0600, the folder 0700 when made here), bounded (`capacity` addresses, the
// most recent kept; a larger file is read only as far as that many lines can go) and replaced
// whole, through a temporary file renamed over it, so that a crash leaves the old list or
// the new one. Failures go to `log` as warnings: the server runs on with what it holds in
// memory.
class TrustedFile {
 public:
  TrustedFile(std::filesystem::path dir, std::size_t capacity, spdlog::logger& log);

  // The addresses kept, least recent first; none when there is no file yet. Lines that are
  // not an address key are left out, with a warning.
  std::vector<std::string> Load();
  void Save(const std::vector<std::string>& addresses);

  bool Enabled() const { return !dir_.empty(); }
  std::filesystem::path Path() const { return dir_ / "rcon-logged-in"; }

 private:
  std::filesystem::path dir_;
  std::size_t capacity_;
  spdlog::logger& log_;
  bool warned_ = false;
};

// Whether `text` is an address as the guard keys it: IPv4 dotted, or an IPv6 /64.
bool IsAddressKey(const std::string& text);

}  // namespace devserver::rcon
