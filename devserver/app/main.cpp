// horolane-devserver: the plugin in a stand-in game server, driven from the console and
// over RCON.
#include "devserver/app/dev_server.h"
#include "devserver/app/options.h"
#include "devserver/app/standard_descriptors.h"
#include "devserver/text/thread_start.h"

#include <cstdio>
#include <variant>

int main(int argc, char** argv) {
  devserver::app::OpenMissingStandardDescriptors();
  devserver::app::IgnoreBrokenPipes();
  devserver::app::IgnoreFileSizeLimit();
  auto parsed = devserver::app::ParseOptions(argc, argv, HOROLANE_DEFAULT_SERVER_DIR,
                                             HOROLANE_DEFAULT_PLUGIN);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  try {
    devserver::app::DevServer server(std::get<devserver::app::ServerOptions>(std::move(parsed)));
    return server.Run();
  } catch (const devserver::text::ThreadStartFailure& failure) {
    // Before the log could be written: what the server had started is undone on the way here.
    std::fprintf(stderr, "horolane-devserver: %s\n", failure.what());
    return 1;
  }
}
