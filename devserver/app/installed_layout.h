#pragma once

#include <string>

namespace devserver::app {

// A server directory and a plugin library, as the server takes them when the command line
// names none.
struct Placement {
  std::string server_dir;
  std::string plugin;
};

// The defaults: `installed`, whose paths are relative to the folder of this program's
// executable, when its plugin is there (a package's /usr/bin/horolane-devserver finds
// /usr/lib/horolane/ so, wherever the package was unpacked); otherwise `built`, the build
// tree's own.
Placement DefaultPlacement(const Placement& built, const Placement& installed);

}  // namespace devserver::app
