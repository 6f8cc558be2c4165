#pragma once

// The stand-ins for the C runtime live in a library of their own, shared by the plugin and
// the process that hosts it, so that both read the same clock.
#define PLATFORM_API __attribute__((visibility("default")))
