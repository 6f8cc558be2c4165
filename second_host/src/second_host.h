#pragma once

// The second host's control surface, for the program that embeds it; plugins never see it.

#include "platform/runtime.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#define SECOND_HOST_CONTROL __attribute__((visibility("default")))

namespace second_host {

// Loads the plugin as LoadLibrary does: a load whose attach failed is unloaded again and
// returns the failure. Unload returns whether the library is gone from the process.
SECOND_HOST_CONTROL std::optional<platform::AttachFailure> LoadPlugin(const std::string& path);
SECOND_HOST_CONTROL bool UnloadPlugin();

// A console line, dispatched on its first word; false when no command has that id.
SECOND_HOST_CONTROL bool RunConsole(std::u16string_view line);
SECOND_HOST_CONTROL void FireTimers();
// Commands and callbacks held, on every channel.
SECOND_HOST_CONTROL std::size_t Registrations();

SECOND_HOST_CONTROL void SetCurrentDir(std::string dir);
SECOND_HOST_CONTROL std::int32_t DayNumber();
SECOND_HOST_CONTROL int ForcedUpdates();
// Blocks of the game's allocator not given back.
SECOND_HOST_CONTROL std::size_t LiveBlocks();

// The clock stands at `ticks` (100 ns since 1970) from now on.
SECOND_HOST_CONTROL void HoldClock(std::int64_t ticks);
SECOND_HOST_CONTROL std::optional<platform::AttachFailure> TakeAttachFailure();

}  // namespace second_host
