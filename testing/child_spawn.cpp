#include "testing/child_spawn.h"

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
  return posix_spawn(&pid, argv.front().c_str(), &actions, nullptr, Pointers(argv).data(),
                     Pointers(env).data());
}

}  // namespace devserver_test
