#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// The real horolane-devserver as a child process, with RCON on a port of its choosing, its
// console output in a file and a run that ends by itself. Every wait is bounded.
namespace bench {

class DevServerChild {
 public:
  // Throws std::runtime_error when the server does not come up with the plugin loaded.
  // `extra` options come after the child's own, which they override.
  DevServerChild(const std::string& password, const std::string& config,
                 const std::vector<std::string>& extra = {});
  DevServerChild(const DevServerChild&) = delete;
  DevServerChild& operator=(const DevServerChild&) = delete;
  ~DevServerChild();

  int Port() const { return port_; }
  // Everything the server has written to its console.
  std::filesystem::path LogPath() const { return dir_ / "console.log"; }

 private:
  int WaitForPort() const;

  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace bench
