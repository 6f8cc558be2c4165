#pragma once

#include <string>
#include <string_view>

namespace devserver::check {

// A server directory of its own in the temporary folder, holding `config_bytes` as the
// plugin's config.json, removed with everything in it when it goes, and also when the process
// is stopped by a signal while it exists (StopRemovesScratch).
class ScratchServerDir {
 public:
  explicit ScratchServerDir(std::string_view config_bytes);
  ~ScratchServerDir();
  ScratchServerDir(const ScratchServerDir&) = delete;
  ScratchServerDir& operator=(const ScratchServerDir&) = delete;

  const std::string& Path() const { return dir_; }

 private:
  std::string dir_;
};

// From now on SIGINT, SIGTERM and SIGHUP remove the scratch directories there are, then end
// the process as the signal does. A thread of its own waits for them, so that the work of the
// thread that calls this (a plugin's run, a long parse) is stopped at any point. Call before
// any other thread is started, which then leaves these signals to it. Not on Windows, whose
// console stop ends the process at once.
void StopRemovesScratch();

}  // namespace devserver::check
