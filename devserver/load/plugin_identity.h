#pragma once

#include "standin/host.h"

#include <array>
#include <string>
#include <string_view>

namespace devserver::load {

// The ids the Horolane plugin registers: "day.set" on the console and RCON at every load, and
// the policies' timers as its file switches them on.
inline constexpr std::array<std::string_view, 5> kPluginIds = {
    "day.set", "forceday", "forceweekday", "resetdays", "forcemonthday"};

// What the host is told of a library that loaded and registered none of the plugin's ids.
inline constexpr std::string_view kNotThePlugin =
    "not the Horolane plugin: it registered none of its commands";

// Whether the load just made into `host` registered any of the plugin's ids. A library that
// loads and registers none of them is not the plugin (another plugin, a system library),
// whatever it registered of its own: the live server and --check both refuse it by this.
bool RegisteredThePlugin(standin::Host& host);

}  // namespace devserver::load
