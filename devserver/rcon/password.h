#pragma once

#include <spdlog/logger.h>

#include <optional>
#include <string>
#include <string_view>

namespace devserver::rcon {

// The RCON password. It has no way out of the object: nothing prints or logs it, and a
// candidate is compared in time that does not depend on where the two first differ.
class Password {
 public:
  // From the file when one is named, else from HOROLANE_RCON_PASSWORD; none when neither
  // gives one. A named file that cannot be read, or is empty, and a password longer than an
  // RCON packet's body (rcon::kMaxBody) are errors
  // (std::runtime_error). A file that others may read is warned of on `log`.
  static std::optional<Password> Find(const std::string& file, spdlog::logger& log);

  explicit Password(std::string secret) : secret_(std::move(secret)) {}
  bool Matches(std::string_view candidate) const;

 private:
  std::string secret_;
};

// Equality whose running time depends only on the lengths of the two texts.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace devserver::rcon
