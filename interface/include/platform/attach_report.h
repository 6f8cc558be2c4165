#pragma once

#include "platform/export.h"

#include <string>

// An exception may not leave an ELF initialiser, so the library's entry piece catches what
// leaves the attach notification and leaves it here for the loader, which then treats the
// load as failed, as LoadLibrary does.
namespace platform {

struct AttachFailure {
  std::string type;
  std::string message;
};

// Called by the entry piece, on the thread that runs the attach (or the detach), at most once
// per notification. The host's loader reads it once dlopen or dlclose returns.
PLATFORM_API void ReportAttachFailure(AttachFailure failure);

}  // namespace platform
