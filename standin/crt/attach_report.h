#pragma once

#include "platform/attach_report.h"

#include <optional>

// The loader's side of the attach report: the plugin only reports, the host process reads.
namespace platform {

// The failure of the last attach or detach, once; empty when it succeeded.
PLATFORM_API std::optional<AttachFailure> TakeAttachFailure();

}  // namespace platform
