#pragma once

#include "devserver/server/rcon_packet.h"

#include <cstdint>

namespace devserver::rcon {

// The one packet that answers an auth packet: the AUTH_RESPONSE with the request's id, or
// with -1 for a wrong password.
//
// Source servers are documented to send an empty RESPONSE_VALUE first. Clients in wide use
// mishandle that pair in three ways: one decodes a single packet per read and never sees the
// second, one reads each packet through a fresh buffered reader and loses the second when both
// arrive together, and one takes the first packet carrying its id as the verdict, so that a
// wrong password logs in. Sent apart, or after a pause, the pair still fails some of them, and
// a stray packet then answers the next command. The verdict alone is what Minecraft servers
// send, and each of those clients reads it right; a careful client looks for the AUTH_RESPONSE
// by its type, skipping what comes before it, and so loses nothing.
Packet AuthAnswer(std::int32_t request_id, bool accepted);

}  // namespace devserver::rcon
