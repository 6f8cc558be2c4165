#pragma once

#include "standin/host/host.h"

#include <string>
#include <string_view>

namespace devserver {

// An authenticated RCON body, on the game thread, through the host's RCON dispatch. The
// answer is the response packet's body: empty when a command took it (the plugin answers
// nothing), a short text otherwise.
std::string RunRconBody(standin::Host& host, std::string_view body);

}  // namespace devserver
