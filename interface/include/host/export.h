#pragma once

// The host's functions live in its own library; the plugin imports them from there.
#if defined(_WIN32)
#if defined(HOROLANE_BUILDING_HOST)
#define HOST_API __declspec(dllexport)
#else
#define HOST_API __declspec(dllimport)
#endif
#else
#define HOST_API __attribute__((visibility("default")))
#endif
