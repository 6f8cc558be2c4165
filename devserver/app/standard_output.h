#pragma once

#include <string>
#include <string_view>

namespace devserver::app {

// Writes `text` to standard output whole: empty, or the system's reason when it could not be
// (a full disk, an I/O error). A reader that has gone away (`| head -1`) took what it wanted,
// and is no failure.
std::string WriteStandardOutput(std::string_view text);

// Whether `error` (an errno value) is a failure of standard output rather than its reader
// having gone.
bool IsOutputFailure(int error);

// The one line on standard error for standard output that could not be written, and the
// status the program then ends with: `status`, or 1 in place of a success.
int StandardOutputFailed(const std::string& reason, int status);

}  // namespace devserver::app
