#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

// Starting the real horolane-devserver as a child process, for the end-to-end tests and the
// benchmarks alike: the same program, the same clean environment.
namespace devserver_test {

// This process's environment without HOROLANE_RCON_PASSWORD and TZ, so that a child sees only
// the password and zone it is given, then `extra`, which replaces what it names.
std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& extra);

// Starts the development server with `args` after its name, in `env`, its standard streams
// set up by `actions`: posix_spawn's result, 0 or the error number. A `launcher` (a program and
// its arguments, such as prlimit) runs the server when given.
int SpawnDevServer(pid_t& pid, const std::vector<std::string>& args, std::vector<std::string> env,
                   const posix_spawn_file_actions_t& actions,
                   const std::vector<std::string>& launcher = {});

}  // namespace devserver_test
