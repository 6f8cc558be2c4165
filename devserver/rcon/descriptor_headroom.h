#pragma once

#include <spdlog/logger.h>

namespace devserver::rcon {

// Descriptors kept beside the RCON connections for the server itself (standard streams,
// event loops, the console's pipes, the listener, a newcomer about to be refused) and for
// the plugin's work and a reload (its library, its configuration file), with room to spare.
inline constexpr int kDescriptorsBesideRcon = 64;

// Makes sure that `max_clients` RCON connections fit within the process's limit on open
// files with kDescriptorsBesideRcon to spare, raising the soft limit as far as the hard one
// allows when they do not yet, and saying so on `log`; throws std::runtime_error, saying why,
// when the connections cannot fit.
void EnsureDescriptorHeadroom(int max_clients, spdlog::logger& log);

}  // namespace devserver::rcon
