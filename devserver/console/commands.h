#pragma once

#include "devserver/load/load_watch.h"
#include "devserver/rcon/control.h"
#include "devserver/record/write_voice.h"
#include "standin/host.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver::console {

// A console line, on the game thread: the server's own commands first, so that no plugin
// can take `quit` away, then the commands registered on the host's console channel.
// Where the answers of help and status go, whole lines each; by default the log at info.
using CommandAnswer = std::function<void(const std::vector<std::string>& lines)>;

// What the commands act on, all of it there before the first command runs.
struct CommandTargets {
  standin::Host& host;
  std::string plugin_path;
  std::string config_path;
  double speed;                // the clock's rate that `clock` keeps; 0 in virtual time
  load::Watchdog& load_watch;  // `reload` loads the plugin under it
  rcon::Control* rcon;         // null while RCON is off
  std::function<void()> quit;
  // Called once `clock` has moved the clock from `from` to `to`, so that the log's stamps and
  // the records of the run can follow it.
  std::function<void(std::int64_t from, std::int64_t to)> clock_set;
  const record::WriteVoice& voice;  // tells when the policies act next; outlives the commands
  CommandAnswer answer = {};
};

class Commands {
 public:
  explicit Commands(CommandTargets targets);

  void Run(std::string_view line);

 private:
  struct BuiltIn {
    std::u16string_view name;
    const char* usage;
    const char* summary;
    void (Commands::*run)(std::string_view arguments);
  };
  static const std::array<BuiltIn, 6> kBuiltIns;

  bool RunBuiltIn(std::u16string_view word, std::string_view arguments);
  void Help(std::string_view arguments);
  void Status(std::string_view arguments);
  void Clock(std::string_view arguments);
  void Reload(std::string_view arguments);
  void Rcon(std::string_view arguments);
  void Quit(std::string_view arguments);
  void Unknown(std::u16string_view word);
  std::string CommandList();
  void Say(const std::vector<std::string>& lines);

  standin::Host& host_;
  std::string plugin_path_;
  std::string config_path_;
  double speed_;
  std::function<void()> quit_;
  const record::WriteVoice& voice_;
  CommandAnswer answer_;
  std::function<void(std::int64_t from, std::int64_t to)> clock_set_;
  load::Watchdog& load_watch_;
  rcon::Control* rcon_;
};

}  // namespace devserver::console
