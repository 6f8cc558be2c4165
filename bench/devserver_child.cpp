#include "bench/devserver_child.h"

#include "testing/child_spawn.h"
#include "testing/config_file.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace bench {
namespace {

using namespace std::chrono_literals;

// Longer than any benchmark run; the server stops by itself if this process dies first.
constexpr const char* kRunForSeconds = "900";

// Polls every 10 ms. A true result means that waitpid has also reaped the child, so its pid must
// not be signalled or waited for again; after false the caller still has to reap it.
bool Exited(pid_t pid, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

}  // namespace

DevServerChild::DevServerChild(const std::string& password, const std::string& config,
                               const std::vector<std::string>& extra) {
  std::string pattern = (std::filesystem::temp_directory_path() / "horolane-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  const auto config_path = testing_support::ConfigPathIn(dir_);
  std::filesystem::create_directories(config_path.parent_path());
  std::ofstream(config_path) << config;

  // The default tick of one second: a command answered within it did not wait for a tick.
  std::vector<std::string> args = {
      "--server-dir",       dir_.string(), "--plugin",  HOROLANE_PLUGIN_PATH,
      "--rcon-port",        "0",           "--run-for", kRunForSeconds,
      "--rcon-max-clients", "64"};
  // Every client of a benchmark comes from 127.0.0.1; what logged in is kept in memory alone,
  // so that no run starts from what the one before left in the user's state folder.
  args.insert(args.end(), {"--rcon-max-per-address", "64", "--rcon-state-dir", ""});
  args.insert(args.end(), extra.begin(), extra.end());
  const std::string log = LogPath().string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const int failed = devserver_test::SpawnDevServer(
      pid_, args, devserver_test::ChildEnvironment({{"HOROLANE_RCON_PASSWORD", password}}),
      actions);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " HOROLANE_DEVSERVER);
  port_ = WaitForPort();
}

DevServerChild::~DevServerChild() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    if (!Exited(pid_, 5s)) {
      // SIGKILL cannot be caught or ignored, so the wait without a time limit that follows does
      // end, and it leaves no zombie.
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

int DevServerChild::WaitForPort() const {
  static const std::regex listening(R"(RCON listening on (?:127\.0\.0\.1|\[?::1\]?):(\d+))");
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    // The whole log is read afresh each round, so a line caught half-written is seen complete on a
    // later one.
    std::ifstream file(LogPath());
    std::stringstream text;
    text << file.rdbuf();
    const std::string output = text.str();
    std::smatch match;
    // The port alone is not enough: a benchmark that connected before the plugin was loaded would
    // find its commands missing.
    if (output.find("loaded plugin") != std::string::npos &&
        std::regex_search(output, match, listening)) {
      return std::stoi(match[1]);
    }
    std::this_thread::sleep_for(20ms);
  }
  throw std::runtime_error("the development server did not come up");
}

}  // namespace bench
