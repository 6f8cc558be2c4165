#pragma once

#include "platform/export.h"

#include <optional>
#include <string>

// An exception may not leave an ELF initialiser, so the library's entry piece catches what
// leaves the attach notification and leaves it here for the loader, which then treats the
// load as failed, as LoadLibrary does.
namespace platform {

struct AttachFailure {
  std::string type;
  std::string message;
};

PLATFORM_API void ReportAttachFailure(AttachFailure failure);

// The failure of the last attach, once; empty when it succeeded.
PLATFORM_API std::optional<AttachFailure> TakeAttachFailure();

}  // namespace platform
