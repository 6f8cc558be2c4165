#include "testing/child_spawn.h"

#include <signal.h>

#include <string_view>

extern char** environ;

namespace devserver_test {
namespace {

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.starts_with("HOROLANE_RCON_PASSWORD=") || text.starts_with("TZ=")) continue;
    // Given again in `extra`: the C library would read the first of the two.
    if (extra.contains(std::string(text.substr(0, text.find('='))))) continue;
    env.emplace_back(text);
  }
  for (const auto& [name, value] : extra) env.push_back(name + "=" + value);
  return env;
}

int SpawnDevServer(pid_t& pid, const std::vector<std::string>& args, std::vector<std::string> env,
                   const posix_spawn_file_actions_t& actions,
                   const std::vector<std::string>& launcher) {
  std::vector<std::string> argv = launcher;
  argv.push_back(HOROLANE_DEVSERVER);
  argv.insert(argv.end(), args.begin(), args.end());
  // A test program may ignore SIGPIPE, which a child would inherit; the server starts as from
  // a shell, with the signal's default, and must see to it itself.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  const int failed = posix_spawn(&pid, argv.front().c_str(), &actions, &attributes,
                                 Pointers(argv).data(), Pointers(env).data());
  posix_spawnattr_destroy(&attributes);
  return failed;
}

}  // namespace devserver_test
