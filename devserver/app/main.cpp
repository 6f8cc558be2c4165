// horolane-devserver: the plugin in a stand-in game server, driven from the console and
// over RCON.
#include "devserver/app/dev_server.h"
#include "devserver/app/host_set_up.h"
#include "devserver/app/installed_layout.h"
#include "devserver/app/options.h"
#include "devserver/app/standard_descriptors.h"
#include "devserver/app/standard_output.h"
#include "devserver/app/version_report.h"

#include <cstdio>
#include <variant>

int main(int argc, char** argv) {
  devserver::app::OpenMissingStandardDescriptors();
  devserver::app::IgnoreBrokenPipes();
  devserver::app::IgnoreFileSizeLimit();
  const devserver::app::Placement defaults =
      devserver::app::DefaultPlacement({HOROLANE_INSTALLED_SERVER_DIR, HOROLANE_INSTALLED_PLUGIN});
  auto parsed = devserver::app::ParseOptions(argc, argv, defaults.server_dir, defaults.plugin);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  auto options = std::get<devserver::app::ServerOptions>(std::move(parsed));
  if (options.show_version) {
    const devserver::app::VersionLines report = devserver::app::VersionReport(options.plugin);
    std::string text;
    for (const std::string& line : report.lines) text += line + "\n";
    // A check of an update must not pass on a file whose version it could not read.
    const int status = report.plugin_read ? 0 : 1;
    const std::string reason = devserver::app::WriteStandardOutput(text);
    return reason.empty() ? status : devserver::app::StandardOutputFailed(reason, status);
  }
#if defined(_WIN32)
  if (devserver::app::ClockIsSimulated(options)) {
    std::fprintf(stderr,
                 "--clock, --speed and --simulate need the Linux build: on Windows the plugin "
                 "reads the system clock\n");
    return 2;
  }
#endif
  if (options.check) return devserver::app::RunCheck(options);
  return devserver::app::RunServer(std::move(options));
}
