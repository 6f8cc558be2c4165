#pragma once

#include <string>

namespace standin {

struct LoadOutcome {
  bool loaded = false;
  std::string error;       // the reason, verbatim: the exception's message at attach
  std::string error_type;  // the exception's type when the attach raised
};

// Loads a plugin library as the host's LoadLibrary and FreeLibrary do: the library's entry
// point runs at load and unload, and a load whose attach raised fails and is unloaded again.
class PluginLoader {
 public:
  PluginLoader() = default;
  PluginLoader(const PluginLoader&) = delete;
  PluginLoader& operator=(const PluginLoader&) = delete;
  ~PluginLoader() { Unload(); }

  LoadOutcome Load(const std::string& path);
  // What the detach raised, if anything; empty otherwise.
  std::string Unload();
  bool IsLoaded() const { return handle_ != nullptr; }
  const std::string& Path() const { return path_; }

  // Whether the library is still mapped into the process, loaded or not.
  static bool IsMapped(const std::string& path);

 private:
  void* handle_ = nullptr;
  std::string path_;
};

}  // namespace standin
