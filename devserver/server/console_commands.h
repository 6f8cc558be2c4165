#pragma once

#include "devserver/host/host.h"
#include "devserver/server/load_watch.h"

#include <functional>
#include <string>
#include <string_view>

namespace devserver {

// A console line, on the game thread: the server's own commands first, so that no plugin
// can take `quit` away, then the commands registered on the host's console channel.
class ConsoleCommands {
 public:
  ConsoleCommands(standin::Host& host, std::string plugin_path, double speed,
                  std::function<void()> quit);

  void Run(std::string_view line);
  // From now on `reload` loads the plugin under `watch`.
  void WatchLoads(LoadWatch& watch) { load_watch_ = &watch; }

 private:
  bool RunBuiltIn(std::u16string_view word);
  void Help();
  void Status();
  void Reload();
  void Unknown(std::u16string_view word);
  std::string CommandList();

  standin::Host& host_;
  std::string plugin_path_;
  double speed_;
  std::function<void()> quit_;
  LoadWatch* load_watch_ = nullptr;
};

}  // namespace devserver
