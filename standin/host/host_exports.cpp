// The functions the plugin imports from its host, served by the stand-in host.
#include "host/address.h"
#include "host/api_utils.h"
#include "host/commands.h"
#include "host/served_host.h"
#include "host/tools.h"
#include "standin/host.h"

namespace {

using standin::Host;
using standin::ServedHost;

// Holds no state: the host is looked up at each call, so one instance can serve successive hosts.
class ApiUtils final : public ArkApi::IApiUtils {
 public:
  UWorld* GetWorld() override {
    Host& host = ServedHost();
    host.CountWorldQuery();
    return host.Game().World();
  }
};

// The alignment is not passed on; blocks have the alignment malloc gives.
void* GameMalloc(std::size_t bytes, std::uint32_t /*alignment*/) {
  return ServedHost().Allocator().Malloc(bytes);
}

void* GameRealloc(void* block, std::size_t bytes) {
  return ServedHost().Allocator().Realloc(block, bytes);
}

void GameFree(void* block) {
  Host& host = ServedHost();
  // A refused block is left untouched and logged, and the plugin gets no sign of it, as the
  // function returns nothing.
  if (!host.Allocator().Free(block)) {
    host.Log().error("FMemory.Free refused a block it never gave: {}", block);
  }
}

void ForceNetUpdate(AShooterGameState* state, bool a, bool b, bool c) {
  Host& host = ServedHost();
  // The registry's caller tells which command channel or timer is running; outside a callback it's
  // empty and the update is recorded under kUnknownWriter.
  host.Game().RecordForcedUpdate(state, a, b, c, host.Registry().Caller());
}

}  // namespace

namespace ArkApi {

ICommands& GetCommands() { return ServedHost().Registry(); }

IApiUtils& GetApiUtils() {
  static ApiUtils utils;
  return utils;
}

std::string Tools::GetCurrentDir() { return ServedHost().CurrentDir(); }

}  // namespace ArkApi

LogSinks& GetLogSinks() { return ServedHost().Sinks(); }

// The caller must cast each address back to the function's exact signature, such as size and
// alignment for FMemory.Malloc. An unknown name gives null.
void* GetAddress(std::string_view name) {
  if (name == "AShooterGameState.ForceNetUpdate") return reinterpret_cast<void*>(&ForceNetUpdate);
  if (name == "FMemory.Malloc") return reinterpret_cast<void*>(&GameMalloc);
  if (name == "FMemory.Realloc") return reinterpret_cast<void*>(&GameRealloc);
  if (name == "FMemory.Free") return reinterpret_cast<void*>(&GameFree);
  return nullptr;
}

std::uint64_t GetAddress(const void* object, std::string_view name) {
  return ServedHost().Game().FieldAddress(object, name);
}
