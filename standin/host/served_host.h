#pragma once

#include "standin/host.h"

namespace standin {

// The host that the functions the plugin imports serve: the one alive, registered by its
// constructor and withdrawn by its destructor. Nothing but those functions reads it.
void Serve(Host& host);
void Withdraw(Host& host);
Host& ServedHost();

}  // namespace standin
