#pragma once

#include <string>

namespace devserver::app {

// A server directory and a plugin library, as the server takes them when the command line
// names none.
struct Placement {
  std::string server_dir;
  std::string plugin;
};

// The name of the file that the build writes beside the program it builds, and that no
// install carries: its first line is the build tree's server directory, its second the
// plugin built with the program.
inline constexpr const char* kBuildTreePlacementFile = "horolane-devserver-build-tree.txt";

// The defaults. Run from the build tree (kBuildTreePlacementFile beside the executable): the
// build tree's own. Otherwise `installed`, whose paths are relative to the folder of this
// program's executable (a package's /usr/bin/horolane-devserver finds /usr/lib/horolane/ so,
// wherever the package was unpacked), even when the plugin is not there: the load then says
// which file is missing. The program holds no path of the machine that built it.
Placement DefaultPlacement(const Placement& installed);

}  // namespace devserver::app
