#pragma once

#include "standin/host.h"

namespace fuzz {

// Loads the built plugin into `host` with every policy off, from a server directory that is
// gone again once the load has read it; a load that fails ends the run.
void LoadQuietPlugin(standin::Host& host);

}  // namespace fuzz
