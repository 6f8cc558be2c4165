#pragma once

#include "host/export.h"
#include "host/game_types.h"

namespace ArkApi {

class IApiUtils {
 public:
  virtual ~IApiUtils() = default;

  // The running world; null while the server has none.
  virtual UWorld* GetWorld() = 0;
};

HOST_API IApiUtils& GetApiUtils();

}  // namespace ArkApi
