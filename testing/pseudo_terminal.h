#pragma once

#include <chrono>
#include <string>

namespace devserver_test {

// The main side of a pseudo-terminal, whose other side a server opens by its name as its
// terminal (for its input, its output or both). What the terminal shows is read on and kept,
// so that the server never waits for it to be read.
class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The other side's name; empty when no terminal could be made.
  const std::string& Name() const { return name_; }
  // Every byte the terminal was given, as it came.
  const std::string& Shown() const { return shown_; }
  // The terminal's width, as a resized window sets it (the server reads it at each draw).
  void SetColumns(unsigned short columns);
  // What comes within `timeout`, kept in Shown.
  void Read(std::chrono::milliseconds timeout);
  // Typed in pieces, what the terminal shows read meanwhile, so that its echo never fills.
  void Type(const std::string& keys);
  // Whether Shown holds `text` within `timeout`.
  bool WaitFor(const std::string& text, std::chrono::milliseconds timeout);

 private:
  int fd_;
  std::string name_;
  std::string shown_;
};

}  // namespace devserver_test
