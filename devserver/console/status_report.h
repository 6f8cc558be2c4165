#pragma once

#include "devserver/record/write_voice.h"
#include "standin/host.h"

#include <string>
#include <vector>

namespace devserver::console {

// What `status` prints: the day number, the simulated local time and weekday, the plugin and
// its commands, and the policies that are on with their next actions, as `voice` knows them.
std::vector<std::string> StatusReport(standin::Host& host, double speed,
                                      const record::WriteVoice& voice);

}  // namespace devserver::console
