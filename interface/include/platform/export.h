#pragma once

// The stand-ins for the C runtime live in a library of their own, shared by the plugin and
// the process that hosts it, so that both read the same clock.
#if defined(_WIN32)
// On Windows the stand-in's clock lives in the host's DLL, which exports all it has.
#define PLATFORM_API
#else
#define PLATFORM_API __attribute__((visibility("default")))
#endif
