// Loads the plugin into the second host and drives it as a server would:
//   second_host_run PLUGIN SERVER_DIR
// SERVER_DIR holds ArkApi/Plugins/Horolane/config.json, following the weekday. Fails loudly,
// with exit status 1, at the first step that does not go as it must.
#include "src/second_host.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// 2026-12-19 12:00 UTC, a Saturday: weekday 6.
constexpr std::int64_t kSaturdayNoon = 1'797'681'600LL * 10'000'000;

bool Check(bool ok, const std::string& what) {
  std::cout << (ok ? "ok: " : "FAILED: ") << what << '\n';
  return ok;
}

// Without its configuration the attach fails; the report names the error and the load leaves
// nothing behind.
bool FailedLoad(const std::string& plugin) {
  second_host::SetCurrentDir("/nonexistent/second-host");
  const auto failure = second_host::LoadPlugin(plugin);
  return Check(failure && failure->message == "Can't open config.json" &&
                   failure->type == "std::runtime_error",
               "a load without config.json fails with \"Can't open config.json\" (" +
                   (failure ? failure->type + ": " + failure->message : "loaded") + ")") &&
         Check(second_host::Registrations() == 0 && second_host::LiveBlocks() == 0,
               "the failed load left no registration and no block");
}

bool DaySet(const std::string& plugin, const std::string& server_dir) {
  second_host::SetCurrentDir(server_dir);
  const auto failure = second_host::LoadPlugin(plugin);
  if (!Check(!failure, "the plugin loads" + (failure ? ": " + failure->message : ""))) return false;
  second_host::FireTimers();
  const bool weekday = Check(second_host::DayNumber() == 6, "forceweekday stores 6 on a Saturday");
  const bool ran = Check(second_host::RunConsole(u"day.set 42"), "day.set is a console command");
  const bool stored = Check(second_host::DayNumber() == 42 && second_host::ForcedUpdates() == 2,
                            "day.set 42 stores 42 (" + std::to_string(second_host::DayNumber()) +
                                ") with a forced update");
  const bool unloaded = Check(second_host::UnloadPlugin(), "the plugin unloads from the process");
  const bool clean = Check(second_host::Registrations() == 0 && second_host::LiveBlocks() == 0 &&
                               !second_host::TakeAttachFailure(),
                           "the unload removed every registration and gave back every block");
  return weekday && ran && stored && unloaded && clean;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: second_host_run PLUGIN SERVER_DIR\n";
    return 2;
  }
  setenv("TZ", "UTC0", 1);
  second_host::HoldClock(kSaturdayNoon);
  const bool ok = FailedLoad(argv[1]) && DaySet(argv[1], argv[2]);
  std::cout << (ok ? "the second host stored day.set 42\n" : "FAILED: the second host\n");
  return ok ? 0 : 1;
}
