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
      devserver::app::DefaultPlacement({HOROLANE_DEFAULT_SERVER_DIR, HOROLANE_DEFAULT_PLUGIN},
                                       {HOROLANE_INSTALLED_SERVER_DIR, HOROLANE_INSTALLED_PLUGIN});
  auto parsed = devserver::app::ParseOptions(argc, argv, defaults.server_dir, defaults.plugin);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  auto options = std::get<devserver::app::ServerOptions>(std::move(parsed));
  if (options.show_version) {
    std::string text;
    for (const std::string& line : devserver::app::VersionReport(options.plugin)) {
      text += line + "\n";
    }
    const std::string reason = devserver::app::WriteStandardOutput(text);
    return reason.empty() ? 0 : devserver::app::StandardOutputFailed(reason, 0);
  }
  if (options.check) return devserver::app::RunCheck(options);
  return devserver::app::RunServer(std::move(options));
}
