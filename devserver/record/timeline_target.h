#pragma once

#include <string>

namespace devserver::record {

// Why --timeline must not write `path`, or empty when it may. The timeline truncates its
// file, so it writes only where nothing is lost: a file that does not exist yet, an empty
// file, a timeline of an earlier run (its first line the timeline's header), or what is not a
// regular file (a pipe, a terminal). Never the plugin's configuration file at `config_path`,
// whatever it holds.
std::string TimelineTargetProblem(const std::string& path, const std::string& config_path);

}  // namespace devserver::record
