#pragma once

#include <chrono>
#include <string>
#include <string_view>

// One TCP connection to 127.0.0.1 that sends a byte stream, says it has finished sending, and
// takes in all the other side answers until it closes. Sending and reading are interleaved, so
// a peer that answers while it reads never stalls the exchange, and a signal interrupts none of
// it.
namespace fuzz {

struct Exchange {
  bool closed_by_peer = false;  // false: the deadline passed first
  std::string received;
};

Exchange SendAndDrain(int port, std::string_view bytes, std::chrono::milliseconds deadline);

}  // namespace fuzz
