#pragma once

#include "standin/host.h"

#include <string>
#include <vector>

namespace devserver::console {

// What `status` prints: the day number, the simulated local time and weekday, the plugin and
// what it holds with the host, and the game allocator's live blocks.
std::vector<std::string> StatusReport(standin::Host& host, double speed);

}  // namespace devserver::console
