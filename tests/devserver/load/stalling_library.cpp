// A library whose load never ends by itself: its initialiser waits for a signal, so that a test
// can stop the server while it is inside a load.
#include <unistd.h>

namespace {

struct Stall {
  Stall() {
    for (;;) pause();
  }
};

const Stall stall;

}  // namespace
