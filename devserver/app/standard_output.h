#pragma once

#include "devserver/app/failure.h"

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

// `text` as it goes to standard output: on a terminal each line fitted to 80 columns, the
// lines it goes on to under its second column where it is laid out in columns, else indented
// by two more than it is; elsewhere as it is.
std::string ForStandardOutput(std::string_view text);

// Writes `text` as WriteStandardOutput does; throws Failure (kCannotWork) with the reason when
// it could not be written.
void PrintOrFail(std::string_view text);

// The Failure of standard output that could not be written, for `reason`.
Failure OutputFailure(const std::string& reason);

}  // namespace devserver::app
