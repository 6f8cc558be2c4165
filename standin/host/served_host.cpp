#include "host/served_host.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace standin {
namespace {

// Atomic only so that a second host made on another thread is refused rather than raced;
// the host itself is used on the game thread alone.
std::atomic<Host*> served{nullptr};

}  // namespace

void Serve(Host& host) {
  Host* none = nullptr;
  if (!served.compare_exchange_strong(none, &host)) {
    throw std::logic_error("a second stand-in host while one is alive: a process has one host");
  }
}

void Withdraw(Host& host) {
  Host* expected = &host;
  served.compare_exchange_strong(expected, nullptr);
}

// A plugin that calls its host when none is alive would read freed memory otherwise: a bug of
// the embedding program, ended where it shows.
Host& ServedHost() {
  Host* host = served.load();
  if (host == nullptr) {
    std::fputs("the plugin called its host while no stand-in host is alive\n", stderr);
    std::abort();
  }
  return *host;
}

}  // namespace standin
