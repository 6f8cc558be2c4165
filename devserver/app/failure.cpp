/*
 * Turns a caught failure into the process's exit status, printing nothing, the bare reason with a
 * hint, or the reason under the program's name.
 */
#include "devserver/app/failure.h"

#include <cstdio>

namespace devserver::app {

int LeaveWith(const Failure& failure) {
  if (failure.Logged()) return failure.Status();
  if (failure.Status() == kBadOption) {
    std::fprintf(stderr, "%s\nRun horolane-devserver --help for the options.\n", failure.what());
  } else {
    std::fprintf(stderr, "horolane-devserver: %s\n", failure.what());
  }
  std::fflush(stderr);
  return failure.Status();
}

}  // namespace devserver::app
