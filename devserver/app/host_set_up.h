#pragma once

#include <cstdint>
#include <optional>

#include "devserver/app/options.h"
#include "devserver/console/sink.h"
#include "standin/host.h"

namespace devserver::app {

// The host as the options give it, before the server is made around it: the clock the plugin
// reads, the log's level, the server directory and the day the game starts on, and a line
// in the log that says so.
void SetUpHost(standin::Host& host, console::Sink& sink, const ServerOptions& options);

// --check: the report on standard output and its verdict, the process's exit status (0 the
// plugin loads, 1 not). No log: the report alone, with the clock still at its start, from a
// host of its own. Throws Failure (kCannotWork) when the check could not do its work, after
// what it had found so far is printed, or when the report could not be written.
int RunCheck(const ServerOptions& options);

// resetdays' limit as the built plugin reads it from the configuration, asked of the plugin on
// a host of its own as --check asks it; none where resetdays is off, the plugin does not load
// or its configuration would keep the load waiting. Needs no other host alive, and leaves the
// clock for the caller to set.
std::optional<std::int32_t> ResetLimitOf(const ServerOptions& options);

}  // namespace devserver::app
