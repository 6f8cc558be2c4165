/*
 * Tells whether a load brought in the expected plugin by searching the host's recorded registry
 * calls for a registration, not any other operation, of a known id.
 */
#include "devserver/load/plugin_identity.h"

#include <algorithm>

namespace devserver::load {

bool RegisteredThePlugin(standin::Host& host) {
  return std::any_of(host.Registry().Calls().begin(), host.Registry().Calls().end(),
                     [](const standin::RegistryCall& call) {
                       return call.operation == standin::RegistryOperation::kRegister &&
                              std::find(kPluginIds.begin(), kPluginIds.end(), call.id) !=
                                  kPluginIds.end();
                     });
}

}  // namespace devserver::load
