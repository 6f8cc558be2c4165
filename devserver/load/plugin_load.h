#pragma once

#include "standin/host.h"

#include <string>

namespace devserver::load {

// Loads the plugin library at `plugin_path` into `host`, as the server does at start and at
// `reload`, and says in the log what the host's own line leaves out.
//
// A library that loads but registers none of the plugin's ids is not the Horolane plugin
// (plugin_identity.h): it is unloaded again and the outcome is a failure. A load
// whose attach raised gets a line naming the configuration file at `config_path` and, when
// that file cannot be opened, the system's reason; the plugin's own message stays as the host
// logged it.
standin::LoadOutcome LoadPluginInto(standin::Host& host, const std::string& plugin_path,
                                    const std::string& config_path);

// Why `path` cannot be opened for reading, in the system's words ("No such file or
// directory"), or empty when it can. Never waits on a FIFO without a writer.
std::string OpenFailure(const std::string& path);

}  // namespace devserver::load
