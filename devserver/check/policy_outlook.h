#pragma once

#include "devserver/check/plugin_reading.h"
#include "devserver/check/plugin_run.h"

#include <string>
#include <vector>

namespace devserver::check {

// What each policy the plugin registered wrote over the run, in its order of registration: the
// values, from when, and how often, in the units the measured spacing fits (every 1 min at a
// tick of a second, every 1 h at a tick of an hour). One line each, without indentation.
std::vector<std::string> PoliciesOf(const PluginReading& reading, const PluginRun& run);

// The ways the policies overwrote one another over the run, read from the writes themselves,
// the order within a tick included: a value that never stands because another writes after it
// in the same tick, two policies that take turns, one that writes over another, resetdays
// writing again the value that already stands.
std::vector<std::string> ConflictsOf(const PluginReading& reading, const PluginRun& run);

}  // namespace devserver::check
