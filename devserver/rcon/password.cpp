#include "devserver/rcon/password.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace devserver {
namespace {

constexpr const char* kEnvironmentVariable = "HOROLANE_RCON_PASSWORD";

std::string ReadPasswordFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the RCON password file " + file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An editor's final line break is not part of the password.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  if (text.empty()) throw std::runtime_error("the RCON password file " + file + " is empty");
  return text;
}

bool OthersMayRead(const std::string& file) {
#if defined(_WIN32)
  // Who may read a file is in its access control list, which the mode bits do not show.
  static_cast<void>(file);
  return false;
#else
  struct stat status {};
  return stat(file.c_str(), &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0;
#endif
}

}  // namespace

std::optional<RconPassword> RconPassword::Find(const std::string& file, std::string& warning) {
  if (!file.empty()) {
    RconPassword password(ReadPasswordFile(file));
    if (OthersMayRead(file)) {
      warning = "the RCON password file " + file + " may be read by others (chmod 600 it)";
    }
    return password;
  }
  const char* value = std::getenv(kEnvironmentVariable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return RconPassword(value);
}

bool RconPassword::Matches(std::string_view candidate) const {
  return ConstantTimeEquals(candidate, secret_);
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  const std::size_t length = std::max(a.size(), b.size());
  unsigned difference = a.size() == b.size() ? 0u : 1u;
  for (std::size_t i = 0; i < length; ++i) {
    const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
    const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
    difference |= static_cast<unsigned>(x ^ y);
  }
  return difference == 0;
}

}  // namespace devserver
