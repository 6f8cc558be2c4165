#pragma once

#include <string>

namespace devserver::rcon {

// What the console may ask of RCON, from the game thread. The work is done on the RCON thread,
// which writes the outcome to the log.
class Control {
 public:
  // The sessions (id, peer, authenticated or not, age, commands run) and the addresses
  // turned away, until when.
  virtual void Report() = 0;
  // Closes the session of that id or of that ADDRESS:PORT ("[::1]:52000" for IPv6), or every
  // session from that address (for IPv6, from its /64).
  virtual void Kick(std::string target) = 0;
  virtual void Unban(std::string address) = 0;

 protected:
  ~Control() = default;
};

}  // namespace devserver::rcon
