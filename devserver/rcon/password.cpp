#include "devserver/rcon/password.h"

#include "devserver/rcon/packet.h"
#include "devserver/rcon/password_text.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace devserver::rcon {
namespace {

constexpr const char* kEnvironmentVariable = "HOROLANE_RCON_PASSWORD";

// A client can send at most a packet's body; a longer password could never match.
void CheckLength(const std::string& password, const std::string& source) {
  if (password.size() <= rcon::kMaxBody) return;
  throw std::runtime_error(source + " holds a password longer than the " +
                           std::to_string(rcon::kMaxBody) +
                           " bytes an RCON packet can carry: no client could send it");
}

std::string ReadPasswordFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the RCON password file " + file);
  // No more than the longest password in UTF-16 with its mark and a line end, and one byte to
  // tell that there is more: a file such as /dev/zero is never read to the end.
  std::string bytes(2 * rcon::kMaxBody + 8, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  const std::string source = "the RCON password file " + file;
  if (bytes.size() > 2 * rcon::kMaxBody + 6) CheckLength(bytes, source);
  std::string text = PasswordFromFileBytes(bytes, source);
  CheckLength(text, source);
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

std::optional<Password> Password::Find(const std::string& file, spdlog::logger& log) {
  if (!file.empty()) {
    Password password(ReadPasswordFile(file));
    if (OthersMayRead(file)) {
      log.warn("RCON: the RCON password file {} may be read by others (chmod 600 it)", file);
    }
    return password;
  }
  const char* value = std::getenv(kEnvironmentVariable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  CheckLength(value, kEnvironmentVariable);
  return Password(value);
}

bool Password::Matches(std::string_view candidate) const {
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

}  // namespace devserver::rcon
