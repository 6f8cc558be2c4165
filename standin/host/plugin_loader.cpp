#include "standin/host/plugin_loader.h"

#include "standin/crt/attach_report.h"

#include <dlfcn.h>

#include <utility>

namespace standin {

LoadOutcome PluginLoader::Load(const std::string& path) {
  if (handle_ != nullptr) return {false, "a plugin is already loaded: " + path_, ""};
  platform::TakeAttachFailure();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    return {false, reason != nullptr ? reason : "cannot load " + path, ""};
  }
  if (auto failure = platform::TakeAttachFailure()) {
    // As a failed LoadLibrary: the library goes again, and its detach runs.
    dlclose(handle);
    platform::TakeAttachFailure();
    return {false, std::move(failure->message), std::move(failure->type)};
  }
  handle_ = handle;
  path_ = path;
  return {true, "", ""};
}

std::string PluginLoader::Unload() {
  if (handle_ == nullptr) return "";
  dlclose(std::exchange(handle_, nullptr));
  auto failure = platform::TakeAttachFailure();
  return failure ? failure->message : "";
}

bool PluginLoader::IsMapped(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

}  // namespace standin
