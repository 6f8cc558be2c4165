#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// A property that failed ends the run at once, as a crash would, so that libFuzzer keeps the
// input that broke it.
#define FUZZ_CHECK(condition, message)                                                       \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, std::string(message).c_str()); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (false)
