// The functions the plugin imports from its host, served by the stand-in host.
#include "host/address.h"
#include "host/api_utils.h"
#include "host/commands.h"
#include "host/tools.h"
#include "standin/host.h"

namespace {

using standin::Host;

class ApiUtils final : public ArkApi::IApiUtils {
 public:
  UWorld* GetWorld() override {
    Host::Instance().CountWorldQuery();
    return Host::Instance().Game().World();
  }
};

void* GameMalloc(std::size_t bytes, std::uint32_t /*alignment*/) {
  return Host::Instance().Allocator().Malloc(bytes);
}

void* GameRealloc(void* block, std::size_t bytes) {
  return Host::Instance().Allocator().Realloc(block, bytes);
}

void GameFree(void* block) {
  if (!Host::Instance().Allocator().Free(block)) {
    Host::Instance().Log().error("FMemory.Free refused a block it never gave: {}", block);
  }
}

void ForceNetUpdate(AShooterGameState* state, bool a, bool b, bool c) {
  Host& host = Host::Instance();
  host.Game().RecordForcedUpdate(state, a, b, c, host.Registry().Caller());
}

}  // namespace

namespace ArkApi {

ICommands& GetCommands() { return Host::Instance().Registry(); }

IApiUtils& GetApiUtils() {
  static ApiUtils utils;
  return utils;
}

std::string Tools::GetCurrentDir() { return Host::Instance().CurrentDir(); }

}  // namespace ArkApi

LogSinks& GetLogSinks() { return Host::Instance().Sinks(); }

void* GetAddress(std::string_view name) {
  if (name == "AShooterGameState.ForceNetUpdate") return reinterpret_cast<void*>(&ForceNetUpdate);
  if (name == "FMemory.Malloc") return reinterpret_cast<void*>(&GameMalloc);
  if (name == "FMemory.Realloc") return reinterpret_cast<void*>(&GameRealloc);
  if (name == "FMemory.Free") return reinterpret_cast<void*>(&GameFree);
  return nullptr;
}

std::uint64_t GetAddress(const void* object, std::string_view name) {
  return Host::Instance().Game().FieldAddress(object, name);
}
