// horolane-devserver: the plugin in a stand-in game server, driven from the console and
// over RCON.
#include "devserver/app/dev_server.h"
#include "devserver/app/failure.h"
#include "devserver/app/host_set_up.h"
#include "devserver/app/installed_layout.h"
#include "devserver/app/options.h"
#include "devserver/app/standard_descriptors.h"
#include "devserver/app/standard_output.h"
#include "devserver/app/version_report.h"

#include <exception>
#include <optional>
#include <string>

namespace {

// What the program was asked to do, and its exit status; a failure throws app::Failure.
int RunProgram(int argc, char** argv) {
  using namespace devserver::app;
  const Placement defaults =
      DefaultPlacement({HOROLANE_INSTALLED_SERVER_DIR, HOROLANE_INSTALLED_PLUGIN});
  std::optional<ServerOptions> options =
      ParseOptions(argc, argv, defaults.server_dir, defaults.plugin);
  if (!options) return kDone;  // the help
  if (options->show_version) {
    const VersionLines report = VersionReport(options->plugin);
    std::string text;
    for (const std::string& line : report.lines) text += line + "\n";
    PrintOrFail(text);
    // A check of an update must not pass on a file whose version it could not read.
    return report.plugin_read ? kDone : kRunFailed;
  }
  if (options->check) return RunCheck(*options);
  return RunServer(std::move(*options));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace devserver::app;
  OpenMissingStandardDescriptors();
  IgnoreBrokenPipes();
  IgnoreFileSizeLimit();
  try {
    return RunProgram(argc, argv);
  } catch (const Failure& failure) {
    return LeaveWith(failure);
  } catch (const std::exception& error) {
    // What no step foresaw (memory, a thread that cannot start) still leaves as one line.
    return LeaveWith(Failure(kCannotWork, error.what()));
  }
}
